// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtGridKeyFilter.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace ws {
namespace {

bool isKeypadDecimal(const QKeyEvent& key) {
    return key.modifiers().testFlag(Qt::KeypadModifier) && (key.key() == Qt::Key_Comma || key.key() == Qt::Key_Period);
}

}  // namespace

bool GridKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    state_.RescalePending = true;
    emit keyPressed();
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!isKeypadDecimal(key)) return false;
    // Delivered as an ordinary "." key, so it is not taken for the keypad key again.
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key.modifiers() & ~Qt::KeypadModifier, QStringLiteral("."),
                    key.isAutoRepeat(), static_cast<quint16>(key.count()));
    QCoreApplication::sendEvent(watched, &point);
    return true;
}

}  // namespace ws
