#pragma once
#include <QString>

namespace ws {

// The outcome of reading or writing a file: success, or the warning that tells the user what
// went wrong. A failed action has changed nothing; the caller decides how to show the warning.
struct [[nodiscard]] FileOutcome {
    QString warning;

    bool ok() const { return warning.isEmpty(); }
    static FileOutcome success() { return {}; }
    static FileOutcome failure(const QString& text) { return {text}; }
};

}  // namespace ws
