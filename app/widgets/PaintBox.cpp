// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/widgets/InstrumentAccessibility.h"
#include "common/QPainterCanvas.h"

namespace ws {

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
    // The bitmap covers the box: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    EnsureInstrumentAccessibility();
}

void PaintBox::setBitmap(const QImage* bitmap) {
    bitmap_ = bitmap;
    update();
}

void PaintBox::setReadout(const QString& text) {
    if (text == readout_) return;
    const QString shown = readout_;
    readout_ = text;
    AnnounceReading(this, shown, readout_);
}

void PaintBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (bitmap_ == nullptr || bitmap_->isNull()) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // The bitmap may hold more pixels than the box, for a screen that scales: copied one to one.
    const QRect area = event->rect();
    painter.drawImage(QRectF(area), *bitmap_, ImageArea(*bitmap_, area));
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->button(), event->buttons(), event->position().toPoint());
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) { emit mouseMove(event->buttons(), event->position().toPoint()); }

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    emit mouseUp(event->button(), event->buttons(), event->position().toPoint());
}

}  // namespace ws
