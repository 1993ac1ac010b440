// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A rocker switch with a lamp and a caption (STOP, EDIT, LOG/LIN). A user's click toggles the
// checked state first and then emits clicked(), so the handler sees the new state; setting the
// state from code emits nothing.
#include <QColor>
#include <QString>
#include <QWidget>

namespace ws {

class RockerSwitch : public QWidget {
    Q_OBJECT
public:
    explicit RockerSwitch(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setLampColours(const QColor& on, const QColor& off);
    QColor lampColour() const { return checked_ ? lampOn_ : lampOff_; }

    bool isChecked() const { return checked_; }
    // Runs no click handler.
    void setChecked(bool checked);
    // As a user's click: toggles, then emits clicked().
    void click();

signals:
    // A user's click, after it has toggled the checked state.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Repaints and tells assistive technology of the new state.
    void checkedChanged();

    QString caption_;
    QColor lampOn_{255, 0, 0};
    QColor lampOff_{128, 0, 0};
    bool checked_ = false;
    bool pressed_ = false;
};

}  // namespace ws
