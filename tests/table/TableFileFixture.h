// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A reset level table and a temporary folder to write test files into.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "table/LevelTable.h"

namespace ws {

// Gives a table test a default LevelTable, the MeasurementState it writes its flags to, and
// helpers that put raw bytes in a temporary folder and get them back.
class TableFileFixture : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    QTemporaryDir dir;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        table.resetToDefault();
        // Assigned after the reset, so nothing the reset may have set in it reaches the test.
        state = MeasurementState{};
    }
    QString write(const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

}  // namespace ws
