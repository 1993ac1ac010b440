// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace ws {

// The folder every file dialog starts in: the program folder's "user" subfolder when it exists
// (a portable installation), else "Wheelsight" in the user's documents folder, created on first
// use. Absolute, without a trailing separator.
QString UserFolder();

// The same choice for given folders.
QString UserFolder(const QString& programFolder, const QString& documentsFolder);

}  // namespace ws
