// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ValueSlider.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/widgets/FocusMark.h"
#include "app/widgets/InstrumentAccessibility.h"
#include "common/NumberFormat.h"

namespace ws {
namespace {

// Maps a value to a pixel row on a vertical track and back, and draws the slider from that
// mapping. Mouse rows pass through setValueFromY() and wheel notches, arrow and page keys through
// stepBy(); these, like Home and End, finish in setValue(), which clamps, stores, repaints and
// notifies. The track's ends follow from the widget's height and these constants, and both hit
// testing and painting use them, so the knob is drawn where the mouse picks.
constexpr int kCaptionHeight = 16;
constexpr int kValueBoxHeight = 17;
constexpr int kKnobHalfHeight = 6;
constexpr int kKnobHalfWidth = 14;

}  // namespace

ValueSlider::ValueSlider(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    EnsureInstrumentAccessibility();
}

void ValueSlider::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void ValueSlider::setValueText(const QString& mask, const QString& unit) {
    mask_ = mask;
    unit_ = unit;
    update();
}

QString ValueSlider::valueText() const {
    // A mask of "#" writes nothing for a value that rounds to zero; a slider still shows its value.
    QString number = FormatFloat(mask_, value_);
    // An empty text or a lone minus sign becomes "0", so with the unit "%" the box reads "0 %".
    if (number.isEmpty() || number == QLatin1String("-")) number = QStringLiteral("0");
    return number + QLatin1Char(' ') + unit_;
}

void ValueSlider::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    // std::clamp needs its lower bound not to exceed the upper, so a reversed range such as 5 to 2
    // collapses to 5 to 5.
    maximum_ = std::max(minimum, maximum);
    // Clamps the current value again: 80 becomes 50 under a range of 0 to 50, and valueChanged is
    // emitted. The update() below is still needed, because an unchanged value returns early
    // although the knob's row has moved.
    setValue(value_);
    update();
}

void ValueSlider::setValue(double value) {
    // NaN would pass through the clamp and compare unequal to everything, and so would be stored.
    if (std::isnan(value)) return;
    value = std::clamp(value, minimum_, maximum_);
    // Also ends the loop when a slot writes the same value back.
    if (value == value_) return;
    // Taken before value_ is overwritten, since valueText() reads it and the announcement needs
    // both the old and the new text.
    const QString shown = valueText();
    value_ = value;
    update();
    QAccessibleValueChangeEvent event(this, value_);
    QAccessible::updateAccessibility(&event);
    AnnounceReading(this, shown, valueText());
    emit valueChanged(value_);
}

int ValueSlider::trackTop() const { return kCaptionHeight + 2 + kKnobHalfHeight; }

// At a height of 200 the track runs from row 24 to row 171, which leaves the knob at either end
// clear of the caption and the value box.
int ValueSlider::trackBottom() const { return height() - kValueBoxHeight - 6 - kKnobHalfHeight; }

// Set 8 pixels right of centre to make room for the scale marks on the left.
int ValueSlider::trackX() const { return width() / 2 + 8; }

int ValueSlider::yOfValue(double value) const {
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 ? (value - minimum_) / span : 0.0;
    // Rows grow downwards, so the offset is subtracted: on a track from 24 to 171, 25 in 0 to 100
    // is 37 rows up, at row 134.
    return trackBottom() - static_cast<int>(std::lround(fraction * (trackBottom() - trackTop())));
}

void ValueSlider::setValueFromY(int y) {
    // At least 1, so a widget too low for a track does not divide by zero.
    const int travel = std::max(1, trackBottom() - trackTop());
    const double fraction = std::clamp(double(trackBottom() - y) / travel, 0.0, 1.0);
    double value = minimum_ + fraction * (maximum_ - minimum_);
    // Snaps to multiples of the step counted from zero, not from minimum_. With a step of 10 and a
    // maximum of 95, the top gives 100, which setValue() clamps to 95.
    if (step_ > 0) value = std::round(value / step_) * step_;
    setValue(value);
}

void ValueSlider::stepBy(double steps) {
    // Without a positive step, one move is a hundredth of the range.
    const double step = step_ > 0 ? step_ : (maximum_ - minimum_) / 100.0;
    setValue(value_ + steps * step);
}

void ValueSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the track and the knob's reach around it take a value: a press on the caption or on
    // the value box would otherwise jump to an end of the range.
    const int y = event->position().toPoint().y();
    if (y < trackTop() - kKnobHalfHeight || y > trackBottom() + kKnobHalfHeight) return;
    dragging_ = true;
    setValueFromY(y);
}

void ValueSlider::mouseMoveEvent(QMouseEvent* event) {
    // Rows beyond the track are fine during a drag, as setValueFromY() limits the fraction to 0 to
    // 1.
    if (dragging_) setValueFromY(event->position().toPoint().y());
}

void ValueSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void ValueSlider::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0) stepBy(notches);
    // Accepted even when no step was taken, so the wheel does not scroll a parent as well.
    event->accept();
}

void ValueSlider::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: stepBy(1); break;
    case Qt::Key_Down:
    case Qt::Key_Left: stepBy(-1); break;
    case Qt::Key_PageUp: stepBy(10); break;
    case Qt::Key_PageDown: stepBy(-10); break;
    // Home is the maximum because that is the top of the track.
    case Qt::Key_Home: setValue(maximum_); break;
    case Qt::Key_End: setValue(minimum_); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

void ValueSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawText(QRect(0, 0, width(), kCaptionHeight), Qt::AlignCenter, caption_);

    // Scale: ten divisions to the left of the groove, the middle and the ends longer.
    const int x = trackX();
    painter.setPen(QPen(pal.color(QPalette::Dark), 1));
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing keeps the rounding from adding up, and the last mark lands
        // exactly on trackBottom().
        const int y = trackTop() + (trackBottom() - trackTop()) * i / 10;
        const int length = (i % 5 == 0) ? 12 : 7;
        painter.drawLine(QPointF(x - kKnobHalfWidth - 3 - length, y + 0.5), QPointF(x - kKnobHalfWidth - 3, y + 0.5));
    }

    // Groove.
    painter.setPen(QPen(pal.color(QPalette::Shadow), 1));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRoundedRect(QRectF(x - 2.5, trackTop() - 2.5, 5, trackBottom() - trackTop() + 5), 2, 2);

    // Knob with a centre line.
    const int y = yOfValue(value_);
    const QRectF knob(x - kKnobHalfWidth + 0.5, y - kKnobHalfHeight + 0.5, 2 * kKnobHalfWidth - 1, 2 * kKnobHalfHeight - 1);
    QLinearGradient shade(knob.topLeft(), knob.bottomLeft());
    shade.setColorAt(0.0, QColor(225, 225, 225));
    shade.setColorAt(1.0, QColor(150, 150, 150));
    painter.setBrush(shade);
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.drawRoundedRect(knob, 2, 2);
    painter.setPen(QPen(QColor(200, 0, 0), 1));
    painter.drawLine(QPointF(knob.left() + 3, y + 0.5), QPointF(knob.right() - 3, y + 0.5));

    // Value box.
    const QRectF box(4.5, height() - kValueBoxHeight - 1.5, width() - 9, kValueBoxHeight);
    painter.setPen(QPen(pal.color(QPalette::Dark), 1));
    painter.setBrush(pal.color(QPalette::Base));
    painter.drawRect(box);
    painter.setFont(font());
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(box, Qt::AlignCenter, valueText());

    if (hasFocus()) DrawFocusMark(painter, rect(), pal);
}

}  // namespace ws
