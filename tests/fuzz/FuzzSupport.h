// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every fuzz target shares: the readers take file names, so each input is written to a
// file in a private temporary folder first; a broken promise aborts, which the fuzzer reports.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "table/LevelTable.h"

#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)

namespace ws::fuzz {

class Files {
public:
    Files() { FUZZ_CHECK(folder_.isValid()); }

    QString path(const QString& name) const { return folder_.filePath(name); }

    // Writes bytes to the file name in the folder, replacing what it held; returns its path.
    QString write(const QString& name, const std::uint8_t* data, std::size_t size) const {
        QFile file(path(name));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const auto length = static_cast<qint64>(size);
        FUZZ_CHECK(size == 0 || file.write(reinterpret_cast<const char*>(data), length) == length);
        return file.fileName();
    }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        FUZZ_CHECK(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    // In memory where the system offers it: saves end with a sync to disk, which would slow
    // every input down to the disk's pace.
    static QString base() {
        const QString memory = QStringLiteral("/dev/shm");
        return QDir(memory).exists() ? memory : QDir::tempPath();
    }

    QTemporaryDir folder_{base() + QStringLiteral("/wheelsight-fuzz-XXXXXX")};
};

// Every cell of the table, row by row, for comparing a table before and after a refused file.
inline QStringList cells(const LevelTable& table) {
    QStringList all;
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < kTableColumns; ++column) all.append(table.cell(column, row));
    return all;
}

}  // namespace ws::fuzz
