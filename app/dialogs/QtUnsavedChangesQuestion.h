// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QWidget>

#include "table/UnsavedChangesQuestion.h"

namespace ws {

// A modal message box with the buttons Save, Discard and Cancel; Escape and the close box
// answer Cancel.
class QtUnsavedChangesQuestion : public UnsavedChangesQuestion {
public:
    // The box stands over parent while parent is visible, else over the active window.
    explicit QtUnsavedChangesQuestion(QWidget* parent) : parent_(parent) {}
    Answer ask(const QString& text) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace ws
