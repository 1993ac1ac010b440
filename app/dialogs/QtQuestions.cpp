// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/QtQuestions.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/dialogs/QtDialogFocus.h"

namespace ws {
namespace {

// Asks text with two buttons, the first the default; true when the first was chosen. Escape and
// the close box choose escapeFirst ? the first : the second.
bool askBetween(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text, const QString& first,
                QMessageBox::ButtonRole firstRole, const QString& second, QMessageBox::ButtonRole secondRole,
                bool escapeFirst) {
    QWidget* owner = parent && parent->isVisible() ? parent : QApplication::activeWindow();
    const DialogFocusReturn focusReturn(owner);
    QMessageBox box(icon, title, text, QMessageBox::NoButton, owner);
    QPushButton* firstButton = box.addButton(first, firstRole);
    QPushButton* secondButton = box.addButton(second, secondRole);
    box.setDefaultButton(firstButton);
    box.setEscapeButton(escapeFirst ? firstButton : secondButton);
    box.exec();
    return box.clickedButton() == firstButton;
}

}  // namespace

bool QtOpenAnywayQuestion::openAnyway(const QString& text) {
    // Cancel first, as the default: a file chosen by a slip is not opened by Enter.
    return !askBetween(parent_, QMessageBox::Question, QStringLiteral("Not a table"), text, QStringLiteral("&Cancel"),
                       QMessageBox::RejectRole, QStringLiteral("&Open"), QMessageBox::AcceptRole, true);
}

RestoreQuestion::Answer QtRestoreQuestion::ask(const QString& text) {
    return askBetween(parent_, QMessageBox::Question, QStringLiteral("Unsaved table"), text, QStringLiteral("&Restore"),
                      QMessageBox::AcceptRole, QStringLiteral("&Discard"), QMessageBox::DestructiveRole, true)
               ? Answer::Restore
               : Answer::Discard;
}

}  // namespace ws
