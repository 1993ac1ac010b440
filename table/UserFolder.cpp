// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/UserFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "common/FolderPath.h"

namespace ws {

QString UserFolder(const QString& programFolder, const QString& documentsFolder) {
    const QDir portable(QDir(programFolder).filePath(QStringLiteral("user")));
    if (portable.exists()) return portable.absolutePath();
    const QString personal = QDir(documentsFolder).filePath(QStringLiteral("Wheelsight"));
    // A folder that cannot be created leaves the dialog to start where the platform chooses.
    MakeFolderPath(personal, kSharedFolder);
    return QDir(personal).absolutePath();
}

QString UserFolder() {
    return UserFolder(QCoreApplication::applicationDirPath(),
                      QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

}  // namespace ws
