// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/QtUnsavedChangesQuestion.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/QtDialogFocus.h"

namespace ws {

// Shows a three-button message box, waits for it and turns the clicked button into an answer. The
// owner window is chosen first, since both the focus return and the box use it.
UnsavedChangesQuestion::Answer QtUnsavedChangesQuestion::ask(const QString& text) {
    QWidget* owner = parent_ && parent_->isVisible() ? parent_.data() : QApplication::activeWindow();
    // Declared before the box, so it is destroyed after it.
    const DialogFocusReturn focusReturn(owner);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"), text, QMessageBox::NoButton, owner);
    // Named buttons with access keys (Alt+S, Alt+D, Alt+C): the standard ones carry none.
    QPushButton* save = box.addButton(QStringLiteral("&Save"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("&Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return Answer::Save;
    if (box.clickedButton() == discard) return Answer::Discard;
    // Whatever was neither Save nor Discard counts as Cancel, so those two need their own button
    // clicked.
    return Answer::Cancel;
}

}  // namespace ws
