// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MessageBoxNotifier.h"

#include <QMessageBox>
#include <QPushButton>

#include "app/TerminationSignal.h"
#include "app/dialogs/QtDialogFocus.h"

namespace ws {
namespace {

// A box with one button, "OK" with its access key (Alt+O) beside Enter and Escape; the keys go
// back to the window that was active before it.
void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text) {
    const DialogFocusReturn focusReturn(owner);
    QMessageBox box(icon, title, text, QMessageBox::NoButton, owner);
    QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
}

}  // namespace

// A program that was told to end shows no more boxes: nobody may be there to close them.
void MessageBoxNotifier::showWarning(const QString& text) {
    if (!TerminationSignal::received()) showBox(owner_.data(), QMessageBox::Warning, QStringLiteral("Warning"), text);
}

void MessageBoxNotifier::showError(const QString& text) {
    if (!TerminationSignal::received()) showBox(nullptr, QMessageBox::Critical, QString(), text);
}

}  // namespace ws
