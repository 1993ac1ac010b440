// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows an off-screen view bitmap at (0, 0) and reports the mouse. The view is drawn completely
// into the bitmap elsewhere; painting only copies it, so no half-drawn frame is ever visible.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace ws {

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    // The bitmap is owned by the main window and outlives this box; null shows nothing.
    void setBitmap(const QImage* bitmap);

    // What the view shows, in words, for assistive technology (the graph: the selected
    // tonewheel and its values); a new text is announced.
    void setReadout(const QString& text);
    QString readout() const { return readout_; }

signals:
    // Position in box pixels (the bitmap's); buttons held after the press or release. While a
    // button is held moves are reported also outside the box.
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint position);
    void mouseMove(Qt::MouseButtons buttons, QPoint position);
    void mouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QImage* bitmap_ = nullptr;
    QString readout_;
};

}  // namespace ws
