// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FolderPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace ws {

// Climbs from the cleaned absolute path to the nearest entry that exists, then makes the missing
// folders, outermost first.
bool MakeFolderPath(const QString& folder, QFileDevice::Permissions permissions) {
    QStringList missing;
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    while (!QFileInfo(path).exists()) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path) break;
        path = parent;
    }
    // A failed mkdir is forgiven when the folder is there anyway, as when another process made it
    // meanwhile.
    for (const QString& each : missing)
        if (!QDir().mkdir(each, permissions) && !QFileInfo(each).isDir()) return false;
    return QFileInfo(folder).isDir();
}

}  // namespace ws
