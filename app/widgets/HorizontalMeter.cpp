// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/HorizontalMeter.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/widgets/InstrumentAccessibility.h"
#include "common/NumberFormat.h"
#include "common/ShapedText.h"

namespace ws {
namespace {

// Paints a bar meter in two layers: a kept face with the still parts, and over it the value text
// and the pointer. Setters that alter the face drop it, the others only ask for a repaint. A new
// value is compared with the old one by its text and its pixel column, so changes too small to see
// cost no painting. Horizontal positions on the scale come from xOf, which keeps marks, sector and
// pointer in line.
constexpr double kSideMargin = 14.0;
constexpr double kBarTop = 19.0;
constexpr double kBarHeight = 9.0;

}  // namespace

HorizontalMeter::HorizontalMeter(QWidget* parent) : QWidget(parent) {
    // Painted edge to edge: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    EnsureInstrumentAccessibility();
}

// KeptFace notices a new size or pixel ratio by itself, but not a new title or scale; without the
// drop the old face would be copied again.
void HorizontalMeter::faceChanged() {
    face_.drop();
    update();
}

void HorizontalMeter::setTitle(const QString& title) {
    title_ = title;
    faceChanged();
}

void HorizontalMeter::setUnit(const QString& unit) {
    // Painted with the value, not on the face, so the face is kept.
    unit_ = unit;
    update();
}

void HorizontalMeter::setScale(double minimum, double maximum, double labelStep, double sectorHalfWidth,
                               const QColor& sectorColour) {
    minimum_ = minimum;
    // std::clamp in xOf needs minimum <= maximum. A reversed scale such as 5 to -5 collapses to 5
    // to 5, and the pointer then stands in the middle.
    maximum_ = std::max(minimum, maximum);
    labelStep_ = labelStep;
    sectorHalfWidth_ = sectorHalfWidth;
    sectorColour_ = sectorColour;
    faceChanged();
}

void HorizontalMeter::setValueMask(const QString& mask) {
    valueMask_ = mask;
    update();
}

void HorizontalMeter::setValue(double value) {
    // NaN has no place on the scale and differs even from itself, so it would pass the second
    // test; the last good value stays.
    if (std::isnan(value) || value == value_) return;
    const QString shownText = valueText();
    const int shownX = pointerX();
    value_ = value;
    if (valueText() != shownText || pointerX() != shownX) update();
    // A pointer that moves under an unchanged text is repainted but not announced. Otherwise two
    // events go out: one for the number, one for the words.
    if (valueText() != shownText) {
        QAccessibleValueChangeEvent event(this, value_);
        QAccessible::updateAccessibility(&event);
        AnnounceReading(this, shownText, valueText());
    }
}

QString HorizontalMeter::valueText() const { return FormatFloat(valueMask_, value_) + QLatin1Char(' ') + unit_; }

// Used by setValue to decide on a repaint and by paintEvent to draw; both must round alike, or a
// visible move could be skipped.
int HorizontalMeter::pointerX() const { return static_cast<int>(std::lround(xOf(value_))); }

// Example: 228 pixels wide, scale -1 to 1. The value 0.5 is at fraction 0.75, so x = 14 + 0.75 *
// 200 = 164; the value 3 is clamped to 1 and gives 214.
double HorizontalMeter::xOf(double value) const {
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0.5;
    return kSideMargin + fraction * (width() - 2 * kSideMargin);
}

void HorizontalMeter::drawFace(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(250, 246, 232));
    painter.drawRoundedRect(outer, 3, 3);

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(30, 30, 30));
    painter.drawText(QRectF(kSideMargin - 4, 2, width() / 2.0, 15), Qt::AlignLeft | Qt::AlignVCenter, title_);

    const QRectF bar(xOf(minimum_), kBarTop, xOf(maximum_) - xOf(minimum_), kBarHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(225, 220, 205));
    painter.drawRect(bar);
    painter.setBrush(sectorColour_);
    const double middle = (minimum_ + maximum_) / 2.0;
    // xOf clamps both edges, so a sector wider than the scale ends with the bar.
    const double sectorLeft = xOf(middle - sectorHalfWidth_);
    painter.drawRect(QRectF(sectorLeft, kBarTop, xOf(middle + sectorHalfWidth_) - sectorLeft, kBarHeight));
    painter.setPen(QPen(QColor(60, 60, 60), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);

    // Marks at every half label step, numbers at every label step.
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    const double minor = labelStep_ / 2.0;
    if (minor > 0) {
        for (int i = 0;; ++i) {
            // Starts at the first multiple of minor not below the minimum; the 1e-9 keeps a mark
            // on the minimum itself when the division lands a hair too high. For -50 to 50 with
            // labels every 10, minor is 5 and v runs -50, -45, -40 and so on. Multiplying by i
            // keeps rounding errors from adding up.
            const double v = std::ceil(minimum_ / minor - 1e-9) * minor + i * minor;
            if (v > maximum_ + 1e-9) break;
            // remainder measures to the nearest multiple, so a v slightly below one still counts:
            // -50 gives 0 and is numbered, -45 gives 5 in size and is not.
            const bool labelled = std::abs(std::remainder(v, labelStep_)) < minor / 10;
            const double x = xOf(v);
            painter.drawLine(QPointF(x, kBarTop + kBarHeight), QPointF(x, kBarTop + kBarHeight + (labelled ? 5 : 3)));
            if (labelled)
                painter.drawText(QRectF(x - 14, kBarTop + kBarHeight + 5, 28, 11), Qt::AlignCenter,
                                 QString::number(std::lround(v)));
        }
    }
}

void HorizontalMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Must come first: the face is opaque and covers whatever was painted before it.
    face_.paint(painter, *this, [this](QPainter& facePainter) { drawFace(facePainter); });
    painter.setRenderHint(QPainter::Antialiasing);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(30, 30, 30));
    DrawShapedText(painter, QRectF(width() / 2.0, 2, width() / 2.0 - kSideMargin + 4, 15),
                   Qt::AlignRight | Qt::AlignVCenter, valueText());

    // Pointer: a needle across the bar with a small head above it, on its pixel column.
    const double x = pointerX();
    painter.setPen(QPen(QColor(200, 20, 20), 2));
    painter.drawLine(QPointF(x, kBarTop - 2), QPointF(x, kBarTop + kBarHeight + 2));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 20, 20));
    const QPointF head[] = {QPointF(x - 4, kBarTop - 6), QPointF(x + 4, kBarTop - 6), QPointF(x, kBarTop - 1)};
    painter.drawPolygon(head, 3);
}

}  // namespace ws
