// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The question at start-up whether the unsaved table an earlier run left behind comes back,
// behind an interface so that start-up can run without a message box on screen.
#include <QString>

namespace ws {

class RestoreQuestion {
public:
    enum class Answer { Restore, Discard };

    virtual ~RestoreQuestion() = default;
    // text tells how much was measured and when the table was last changed.
    virtual Answer ask(const QString& text) = 0;
};

}  // namespace ws
