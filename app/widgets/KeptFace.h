// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The still face of an instrument (frame, scale, title), drawn once into a pixmap and kept, so a
// repaint for a new value copies it and draws only the pointer and the value. User-interface
// thread only.
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace ws {

class KeptFace {
public:
    // Copies the face of widget to painter at (0, 0); draw(QPainter&) paints it onto the
    // widget's background colour first when it was dropped or the widget's size changed.
    template <typename Draw>
    void paint(QPainter& painter, const QWidget& widget, Draw&& draw) {
        if (pixmap_.size() != widget.size()) {
            pixmap_ = QPixmap(widget.size());
            pixmap_.fill(widget.palette().color(QPalette::Window));
            QPainter facePainter(&pixmap_);
            draw(facePainter);
        }
        painter.drawPixmap(0, 0, pixmap_);
    }
    // Something the face shows changed: drawn anew at the next paint.
    void drop() { pixmap_ = QPixmap(); }

private:
    QPixmap pixmap_;
};

}  // namespace ws
