// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/QtUnsavedChangesQuestion.h"

#include <QApplication>
#include <QMessageBox>

namespace ws {

UnsavedChangesQuestion::Answer QtUnsavedChangesQuestion::ask(const QString& text) {
    // A parent that is hidden or already gone cannot hold the box, so the active window does; that
    // may be null, which leaves the box without an owner.
    QWidget* owner = parent_ && parent_->isVisible() ? parent_.data() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    // Escape and closing the box land here too, so leaving without a choice discards nothing.
    default:
        return Answer::Cancel;
    }
}

}  // namespace ws
