// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An analogue pointer meter: an arc scale with numbered major marks, a title and unit on the
// face, and the value written by a mask. The pointer follows the value through a first-order
// low-pass, as a damped moving-coil movement would; it stops animating once it has arrived.
#include <QString>
#include <QTimer>
#include <QWidget>

#include "app/widgets/KeptFace.h"

namespace ws {

class PointerMeter : public QWidget {
    Q_OBJECT
public:
    explicit PointerMeter(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setUnit(const QString& unit);
    QString unit() const { return unit_; }
    // The value as shown, with its unit: "12.3 mV".
    QString reading() const { return valueText() + QLatin1Char(' ') + unit_; }
    // Scale from minimum to maximum with a numbered mark every majorStep (from zero) and the
    // ends; numbers written by scaleMask.
    void setScale(double minimum, double maximum, double majorStep, const QString& scaleMask);
    void setValueMask(const QString& mask);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

    double value() const { return value_; }
    // The value text shows value at once; the pointer glides to it. Repaints only when the
    // text or the pointer's pixel position changes; a new text is announced to assistive
    // technology.
    void setValue(double value);
    QString valueText() const;
    // Where the pointer stands now, in scale units.
    double pointerValue() const { return pointer_; }
    // The pixel the pointer's tip stands on.
    QPoint pointerTip() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void advancePointer();
    void drawFace(QPainter& painter) const;
    double angleOf(double value) const;  // degrees, counter-clockwise from the positive x axis
    QPointF pivot() const;
    double radius() const;

    QString title_;
    QString unit_;
    QString valueMask_ = QStringLiteral("###.0");
    QString scaleMask_ = QStringLiteral("##0");
    double minimum_ = 0.0;
    double maximum_ = 1.0;
    double majorStep_ = 0.1;
    double value_ = 0.0;
    double pointer_ = 0.0;
    QTimer glide_;
    KeptFace face_;  // the still parts, redrawn only on a size or scale change
};

}  // namespace ws
