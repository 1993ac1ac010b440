// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The still face of an instrument (frame, scale, title), drawn once into a pixmap and kept, so a
// repaint for a new value copies it and draws only the pointer and the value. The pixmap has the
// pixels of the device painted on (a screen at 150 % has 1.5 per widget pixel), so the face is as
// sharp as what is drawn over it. User-interface thread only.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>
#include <cmath>

namespace ws {

class KeptFace {
public:
    // Copies the face of widget to painter at (0, 0); draw(QPainter&) paints it, in widget pixels,
    // onto the widget's background colour first when it was dropped or the widget's size or the
    // device's pixel ratio changed.
    template <typename Draw>
    void paint(QPainter& painter, const QWidget& widget, Draw&& draw) {
        const qreal ratio = devicePixelRatio(painter, widget);
        if (pixmap_.isNull() || size_ != widget.size() || pixmap_.devicePixelRatio() != ratio) {
            size_ = widget.size();
            pixmap_ = QPixmap(QSize(static_cast<int>(std::ceil(widget.width() * ratio)),
                                    static_cast<int>(std::ceil(widget.height() * ratio))));
            pixmap_.setDevicePixelRatio(ratio);
            pixmap_.fill(widget.palette().color(QPalette::Window));
            QPainter facePainter(&pixmap_);
            draw(facePainter);
        }
        painter.drawPixmap(0, 0, pixmap_);
    }
    // Something the face shows changed: drawn anew at the next paint.
    void drop() { pixmap_ = QPixmap(); }

private:
    // The ratio of the pixels painted into (the screen's backing store, or an image the widget is
    // rendered into) to widget pixels.
    static qreal devicePixelRatio(const QPainter& painter, const QWidget& widget) {
        const QPaintEngine* engine = painter.paintEngine();
        const QPaintDevice* target = engine != nullptr ? engine->paintDevice() : nullptr;
        return target != nullptr ? target->devicePixelRatioF() : widget.devicePixelRatioF();
    }

    QPixmap pixmap_;
    QSize size_;  // the widget's when the face was drawn
};

}  // namespace ws
