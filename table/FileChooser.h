// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file dialogs of the table window, behind an interface so that every file action can run
// without a dialog on screen.
#include <QString>

namespace ws {

struct FileDialogSetup {
    enum class Kind {
        Open,  // accepts only a file that exists
        Save,  // asks before overwriting an existing file
    };
    Kind kind = Kind::Open;
    QString title;
    // Pairs of description and pattern separated by "|": "VRA Analyzer Table|*.vra|...".
    QString filter;
    // The filter entry shown first, counted from 1.
    int filterIndex = 1;
    // Added to a typed name without an extension; written as "*.vra".
    QString defaultExtension;
    QString proposedName;
    QString initialFolder;
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The full path of the chosen file, or empty text when the user cancelled.
    virtual QString chooseFile(const FileDialogSetup& setup) = 0;
};

}  // namespace ws
