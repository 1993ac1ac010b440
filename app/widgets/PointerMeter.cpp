// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/PointerMeter.h"

#include <QAccessible>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "app/widgets/InstrumentAccessibility.h"
#include "common/NumberFormat.h"
#include "common/ShapedText.h"

namespace ws {
namespace {

constexpr double kHalfSweepDegrees = 48.0;
// One glide step per new value, or per interval while no new value comes: values that arrive
// every acquisition tick (60 ms) move the pointer in the same repaint as the other instruments,
// and the interval is long enough that the timer never fires between two of them.
constexpr int kGlideIntervalMs = 75;
// Fraction of the remaining way the pointer moves per glide step: a time constant of about
// 100 ms, calm enough to read yet quick to follow a new tonewheel.
constexpr double kGlideFraction = 0.45;

}  // namespace

PointerMeter::PointerMeter(QWidget* parent) : QWidget(parent) {
    // The face covers the whole widget: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    EnsureInstrumentAccessibility();
    glide_.setInterval(kGlideIntervalMs);
    connect(&glide_, &QTimer::timeout, this, &PointerMeter::advancePointer);
}

void PointerMeter::setTitle(const QString& title) {
    title_ = title;
    face_.drop();
    update();
}

void PointerMeter::setUnit(const QString& unit) {
    unit_ = unit;
    face_.drop();
    update();
}

void PointerMeter::setScale(double minimum, double maximum, double majorStep, const QString& scaleMask) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    majorStep_ = majorStep;
    scaleMask_ = scaleMask;
    face_.drop();
    update();
}

void PointerMeter::setValueMask(const QString& mask) {
    valueMask_ = mask;
    update();
}

QString PointerMeter::valueText() const { return FormatFloat(valueMask_, value_); }

void PointerMeter::setValue(double value) {
    if (std::isnan(value)) return;
    if (value != value_) {
        const QString shown = reading();
        value_ = value;
        if (reading() != shown) {
            update();
            QAccessibleValueChangeEvent event(this, value_);
            QAccessible::updateAccessibility(&event);
            AnnounceReading(this, shown, reading());
        }
    }
    // The same value again still moves a gliding pointer a step: values that keep coming leave
    // the timer nothing to do.
    advancePointer();
    // Restarted, so the timer steps only while no new value comes.
    if (glide_.isActive()) glide_.start();
}

void PointerMeter::advancePointer() {
    const QPoint shownTip = pointerTip();
    const double target = std::clamp(value_, minimum_, maximum_);
    pointer_ += (target - pointer_) * kGlideFraction;
    // Arrived when the rest of the way is below a thousandth of the scale.
    if (std::abs(target - pointer_) < (maximum_ - minimum_) / 1000.0) {
        pointer_ = target;
        glide_.stop();
    } else if (!glide_.isActive()) {
        glide_.start();
    }
    if (pointerTip() != shownTip) update();
}

QPoint PointerMeter::pointerTip() const {
    const QPointF centre = pivot();
    const double a = qDegreesToRadians(angleOf(pointer_));
    const double length = radius() + 4;
    return QPoint(static_cast<int>(std::lround(centre.x() + length * std::cos(a))),
                  static_cast<int>(std::lround(centre.y() - length * std::sin(a))));
}

QPointF PointerMeter::pivot() const { return QPointF(width() / 2.0, height() - 18.0); }

double PointerMeter::radius() const {
    const double byWidth = (width() / 2.0 - 22.0) / std::sin(qDegreesToRadians(kHalfSweepDegrees));
    const double byHeight = pivot().y() - 30.0;
    return std::max(10.0, std::min(byWidth, byHeight));
}

double PointerMeter::angleOf(double value) const {
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 ? (std::clamp(value, minimum_, maximum_) - minimum_) / span : 0.0;
    return 90.0 + kHalfSweepDegrees - fraction * 2.0 * kHalfSweepDegrees;
}

void PointerMeter::drawFace(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(70, 70, 70));
    painter.drawRoundedRect(outer, 5, 5);
    const QRectF face = outer.adjusted(4, 4, -4, -4);
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(QColor(250, 246, 232));
    painter.drawRoundedRect(face, 3, 3);

    const QPointF centre = pivot();
    const double r = radius();
    auto at = [&](double degrees, double distance) {
        const double a = qDegreesToRadians(degrees);
        return QPointF(centre.x() + distance * std::cos(a), centre.y() - distance * std::sin(a));
    };

    // Scale arc.
    painter.setPen(QPen(QColor(30, 30, 30), 1.2));
    painter.setBrush(Qt::NoBrush);
    const QRectF arcBox(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    painter.drawArc(arcBox, int((90.0 - kHalfSweepDegrees) * 16), int(2 * kHalfSweepDegrees * 16));

    // Numbered marks at both ends and at every major step between, plain marks at every fifth
    // of a major step.
    QFont small = font();
    small.setPixelSize(std::max(8, font().pixelSize() > 0 ? font().pixelSize() - 1 : 10));
    painter.setFont(small);
    auto mark = [&](double v, bool major) {
        const double a = angleOf(v);
        painter.setPen(QPen(QColor(30, 30, 30), major ? 1.6 : 1.0));
        painter.drawLine(at(a, r), at(a, r + (major ? 8 : 4)));
        if (!major) return;
        const QPointF label = at(a, r + 16);
        painter.drawText(QRectF(label.x() - 15, label.y() - 7, 30, 14), Qt::AlignCenter, FormatFloat(scaleMask_, v));
    };
    const double minor = majorStep_ / 5.0;
    if (minor > 0) {
        for (int i = 0;; ++i) {
            const double v = (std::floor(minimum_ / minor) + 1 + i) * minor;
            if (v >= maximum_ - minor / 10) break;
            mark(v, std::abs(std::remainder(v, majorStep_)) < minor / 10);
        }
    }
    mark(minimum_, true);
    mark(maximum_, true);

    painter.setPen(QColor(30, 30, 30));
    QFont titleFont = font();
    titleFont.setBold(true);
    painter.setFont(titleFont);
    painter.drawText(QRectF(face.left(), centre.y() - r * 0.55 - 9, face.width(), 18), Qt::AlignCenter, title_);
    painter.setFont(font());
    painter.drawText(QRectF(face.left(), centre.y() - r * 0.55 + 7, face.width(), 16), Qt::AlignCenter, unit_);
}

void PointerMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    face_.paint(painter, *this, [this](QPainter& facePainter) { drawFace(facePainter); });
    painter.setRenderHint(QPainter::Antialiasing);

    // The needle ends on its tip's pixel, so the picture changes only when that pixel does.
    const QPointF centre = pivot();
    painter.setPen(QPen(QColor(200, 20, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, QPointF(pointerTip()));
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(centre, 5, 5);

    // Value read-out in the lower right corner of the face.
    const QRectF box(width() - 62.5, height() - 25.5, 52, 16);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(20, 30, 20));
    painter.drawRect(box);
    painter.setPen(QColor(120, 255, 120));
    DrawShapedText(painter, box.adjusted(2, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, valueText());
}

}  // namespace ws
