// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace ws {

// Where the program's failures reach the user. The windows implement it with modal message
// boxes; tests record the texts.
class Notifier {
public:
    virtual ~Notifier() = default;
    // A modal warning box with an OK button.
    virtual void showWarning(const QString& text) = 0;
    // A modal error box with no owner and an empty title (used where a warning is not enough:
    // the program cannot record at all).
    virtual void showError(const QString& text) = 0;
};

}  // namespace ws
