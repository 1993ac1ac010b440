// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/RecentTables.h"

#include <QFileInfo>

namespace ws {

QStringList WithRecentTable(const QStringList& tables, const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList recent{path};
    // Both sides are compared as absolute paths, so a relative entry for the same file is dropped
    // too; the entries kept retain their own spelling.
    for (const QString& table : tables)
        if (recent.size() < kMostRecentTables && QFileInfo(table).absoluteFilePath() != path) recent.append(table);
    return recent;
}

}  // namespace ws
