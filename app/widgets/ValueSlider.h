// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A vertical slider for a value in a range, with a caption above and the value written below
// by a number mask and a unit ("100 %"). Values are doubles; a value set from code is kept as
// given (within the range), while the mouse, wheel and keys move in whole steps.
#include <QString>
#include <QWidget>

namespace ws {

class ValueSlider : public QWidget {
    Q_OBJECT
public:
    explicit ValueSlider(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // The value text is FormatFloat(mask, value) followed by a blank and the unit.
    void setValueText(const QString& mask, const QString& unit);
    QString valueText() const;

    // Keeps the value inside the new range.
    void setRange(double minimum, double maximum);
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    // The step of a key press, a wheel notch and of values picked with the mouse.
    void setStep(double step) { step_ = step; }
    double step() const { return step_; }

    double value() const { return value_; }
    // Clamped to the range; a value that is not a number is ignored. Emits valueChanged when
    // the value changes, from code or from the user, and announces it to assistive technology.
    void setValue(double value);

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Pixel rows of the maximum and the minimum on the track.
    int trackTop() const;
    int trackBottom() const;
    int trackX() const;
    int yOfValue(double value) const;
    void setValueFromY(int y);
    void stepBy(double steps);

    QString caption_;
    QString mask_ = QStringLiteral("###");
    QString unit_;
    double minimum_ = 0.0;
    double maximum_ = 100.0;
    double step_ = 1.0;
    double value_ = 0.0;
    bool dragging_ = false;
};

}  // namespace ws
