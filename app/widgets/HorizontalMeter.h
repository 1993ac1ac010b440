// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A horizontal bar meter: a scale from minimum to maximum with a coloured sector in its middle,
// a pointer at the value, a title and the value written by a mask with its unit.
#include <QColor>
#include <QString>
#include <QWidget>

#include "app/widgets/KeptFace.h"

namespace ws {

class HorizontalMeter : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalMeter(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setUnit(const QString& unit);
    // Numbered marks every labelStep from zero; the sector covers -sectorHalfWidth to
    // +sectorHalfWidth around the middle of the scale.
    void setScale(double minimum, double maximum, double labelStep, double sectorHalfWidth, const QColor& sectorColour);
    void setValueMask(const QString& mask);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }

    double value() const { return value_; }
    // Repaints only when the text or the pointer's pixel column changes; a new text is announced
    // to assistive technology.
    void setValue(double value);
    // FormatFloat(mask, value), a blank and the unit.
    QString valueText() const;
    // The pixel column the pointer stands on.
    int pointerX() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double xOf(double value) const;
    void drawFace(QPainter& painter) const;
    // The still parts changed: drawn anew at the next paint.
    void faceChanged();

    QString title_;
    QString unit_;
    QString valueMask_ = QStringLiteral("##0.0");
    double minimum_ = -1.0;
    double maximum_ = 1.0;
    double labelStep_ = 0.5;
    double sectorHalfWidth_ = 0.0;
    QColor sectorColour_{0, 160, 0};
    double value_ = 0.0;
    KeptFace face_;  // frame, title, bar, sector and scale, redrawn only when one of them changes
};

}  // namespace ws
