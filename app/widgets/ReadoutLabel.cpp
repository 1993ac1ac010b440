// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ReadoutLabel.h"

#include <QAccessible>

#include "app/widgets/InstrumentAccessibility.h"

namespace ws {

ReadoutLabel::ReadoutLabel(const QString& caption, const QString& text, QWidget* parent)
    : QLabel(parent), caption_(caption) {
    EnsureInstrumentAccessibility();
    // Only now: a label given its text while it is still being made is asked for its accessible
    // interface then, and would keep a plain label's for good.
    setText(text);
}

void ReadoutLabel::setReading(const QString& text) {
    if (text == this->text()) return;
    setText(text);
    QAccessibleValueChangeEvent event(this, text);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ws
