// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusHints.h"

#include <QApplication>
#include <QEvent>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

namespace ws {
namespace {

constexpr char kHintProperty[] = "wheelsightHint";

}  // namespace

StatusHints::StatusHints(QStatusBar* bar, QObject* parent) : QObject(parent), bar_(bar) {
    qApp->installEventFilter(this);
}

StatusHints::~StatusHints() { qApp->removeEventFilter(this); }

void StatusHints::setHint(QWidget* widget, const QString& hint) { widget->setProperty(kHintProperty, hint); }

QString StatusHints::hintFor(const QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const QString hint = widget->property(kHintProperty).toString();
        if (!hint.isEmpty()) return hint;
        if (widget->isWindow()) break;
    }
    return QString();
}

bool StatusHints::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Enter && type != QEvent::Leave) || !watched->isWidgetType() || bar_.isNull()) return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    // Entering a control shows its hint. Leaving one returns the pointer to its enclosing
    // control, which gets no Enter of its own; a sibling entered next overrides this at once.
    const QWidget* under = type == QEvent::Enter ? widget : (widget->isWindow() ? nullptr : widget->parentWidget());
    bar_->showMessage(hintFor(under));
    return false;
}

}  // namespace ws
