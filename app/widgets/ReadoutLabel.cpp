// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/ReadoutLabel.h"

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
    const QString shown = this->text();
    if (text == shown) return;
    setText(text);
    AnnounceReading(this, shown, text);
}

}  // namespace ws
