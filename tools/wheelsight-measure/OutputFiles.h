// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The files a measuring run writes: checked before the first tick, and then written all or none,
// so that a failure never leaves one output new and another old.
#include <QString>
#include <functional>
#include <vector>

#include "table/FileOutcome.h"

namespace ws {

struct OutputFile {
    QString path;                                        // where the user wants the file
    std::function<FileOutcome(const QString&)> write;  // writes the content to the path given
};

// Whether the two paths name the same file, whether or not it exists yet.
bool SameFile(const QString& a, const QString& b);

// Empty when path can be written, else a message; the file is not touched.
QString CannotWrite(const QString& path);

// Writes every file beside its destination first, and moves them into place only when all were
// written; a destination that is not a regular file (a pipe, a device) is written into instead,
// before the others are moved. Staging folders left by runs that were killed are removed first.
// Empty on success, else a message that says which files, if any, were written.
QString WriteAllOrNone(const std::vector<OutputFile>& files);

}  // namespace ws
