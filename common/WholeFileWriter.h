// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every file the program writes is written through here, whole or not at all.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace ws {

// Writes bytes as the new content of fileName: into a temporary file beside it that replaces the
// old one only once every byte reached the disk. The new file gets permissions where they are
// given (set before any byte is written), else the old file's or the usual ones. Returns the
// system's reason when the file could not be written ("No space left on device"); the old file,
// if any, is then as it was. Empty when written.
QString WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                       QFileDevice::Permissions permissions = QFileDevice::Permissions());

}  // namespace ws
