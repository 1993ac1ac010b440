// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/RockerSwitch.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/widgets/FocusMark.h"
#include "app/widgets/InstrumentAccessibility.h"

namespace ws {

// Turns left clicks and the space bar into toggles of a two-state control, and draws it. A left
// press arms pressed_, and the release that follows it inside the widget calls click(), as a fresh
// press of Space does. click() and setChecked() both report the new state through
// checkedChanged(), but just click() goes on to emit clicked(). Painting reads checked_, the
// caption and the lamp colours, so a change to them has to request a repaint.
RockerSwitch::RockerSwitch(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    EnsureInstrumentAccessibility();
}

void RockerSwitch::setCaption(const QString& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    update();
}

void RockerSwitch::setLampColours(const QColor& on, const QColor& off) {
    lampOn_ = on;
    lampOff_ = off;
    update();
}

void RockerSwitch::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    checkedChanged();
}

void RockerSwitch::click() {
    // The flip and its report come before the signal, so a handler that calls setChecked(false)
    // has the last word and the switch ends up off.
    checked_ = !checked_;
    checkedChanged();
    emit clicked();
}

void RockerSwitch::checkedChanged() {
    update();
    QAccessible::State changed;
    // The state in this event marks which flags changed, not their new values, so checked is set
    // here even when the switch has just gone off.
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void RockerSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
}

void RockerSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Disarmed before the position test, so an abandoned press cannot make a later release count.
    pressed_ = false;
    // Released outside: the click is abandoned, as with any button.
    if (rect().contains(event->position().toPoint())) click();
}

void RockerSwitch::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is left out so that holding Space toggles once instead of flickering.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RockerSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    // The rocker: lit from above when off, its lower half pressed in (lit from below) when on.
    QLinearGradient shade(body.topLeft(), body.bottomLeft());
    const QColor top = checked_ ? QColor(70, 70, 70) : QColor(130, 130, 130);
    const QColor bottom = checked_ ? QColor(120, 120, 120) : QColor(50, 50, 50);
    shade.setColorAt(0.0, top);
    shade.setColorAt(1.0, bottom);
    painter.setPen(QPen(QColor(20, 20, 20), 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(body, 4, 4);

    const qreal lampSize = std::min<qreal>(12, body.height() - 10);
    const QRectF lamp(body.left() + 7, body.center().y() - lampSize / 2, lampSize, lampSize);
    painter.setPen(QPen(QColor(10, 10, 10), 1));
    painter.setBrush(lampColour());
    painter.drawEllipse(lamp);
    if (checked_) {
        // A small highlight so a lit lamp reads as glowing.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 110));
        painter.drawEllipse(QRectF(lamp.left() + lampSize * 0.25, lamp.top() + lampSize * 0.2, lampSize * 0.35, lampSize * 0.3));
    }

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(235, 235, 235));
    // Ends 4 pixels short of the body's right edge, matching the gap after the lamp.
    const QRectF textBox(lamp.right() + 4, body.top(), body.right() - lamp.right() - 8, body.height());
    painter.drawText(textBox, Qt::AlignCenter, caption_);

    if (hasFocus()) DrawFocusMark(painter, rect(), palette(), 4);
}

}  // namespace ws
