// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question before a command discards changes of the table that were not saved, behind an
// interface so that every command can run without a message box on screen.
#include <QString>

namespace ws {

class UnsavedChangesQuestion {
public:
    enum class Answer { Save, Discard, Cancel };

    virtual ~UnsavedChangesQuestion() = default;
    // text names what is about to happen; the user answers Save, Discard or Cancel.
    virtual Answer ask(const QString& text) = 0;
};

}  // namespace ws
