// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageBoxNotifier.h"

#include <QMessageBox>

#include "app/TerminationSignal.h"

namespace ws {

// A program that was told to end shows no more boxes: nobody may be there to close them.
void MessageBoxNotifier::showWarning(const QString& text) {
    if (!TerminationSignal::received()) QMessageBox::warning(owner_.data(), QStringLiteral("Warning"), text);
}

void MessageBoxNotifier::showError(const QString& text) {
    if (!TerminationSignal::received()) QMessageBox::critical(nullptr, QString(), text);
}

}  // namespace ws
