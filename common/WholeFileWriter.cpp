// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/WholeFileWriter.h"

#include <QSaveFile>

namespace ws {

QString WriteWholeFile(const QString& fileName, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    QSaveFile file(fileName);
    // Unbuffered, and written again from where a short write stopped: a buffered write that
    // runs out of space is only found at the flush, and QSaveFile's commit (Qt 6.4) does not
    // flush first, so a full disk used to replace a good file by an empty one. Qt keeps no reason
    // for a short write, but the next write fails at once and gives it. An uncommitted file is
    // discarded and the old one stays.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written && permissions != QFileDevice::Permissions()) written = file.setPermissions(permissions);
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + done, bytes.size() - done);
        written = count > 0;
        done += count;
    }
    if (written && file.commit()) return {};
    const QString reason = file.errorString();
    return reason.isEmpty() ? QStringLiteral("the file could not be written") : reason;
}

}  // namespace ws
