// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace ws {

// The outcome of reading or writing a file: success, or the warning that tells the user what
// went wrong. A failed action has changed nothing; the caller decides how to show the warning.
// A success may carry a notice the user should read afterwards (what was passed over).
struct [[nodiscard]] FileOutcome {
    QString warning;
    QString notice;

    bool ok() const { return warning.isEmpty(); }
    static FileOutcome success(const QString& notice = QString()) { return {QString(), notice}; }
    static FileOutcome failure(const QString& text) { return {text, QString()}; }
};

}  // namespace ws
