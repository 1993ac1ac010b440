// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"
#include "tests/table/TableFileFixture.h"

#include "table/LevelColumnFiles.h"
#include "table/TextFileLines.h"

namespace ws {
namespace {

// Checks the import of one column from a generator file or a plain column file into the level
// table, and the export of the scaled column. Each test writes a file, runs one function on the
// fixture's table, then reads cells, the outcome's warning or notice, and state.RescalePending. A
// refused import must leave both the column and the flag as they were, so those tests copy the
// column before the call and compare it afterwards.
class LevelColumnFilesTest : public TableFileFixture {
protected:
    // Row 0 is included, so comparing two copies also catches an overwritten heading.
    QStringList column(int c) const {
        QStringList texts;
        for (int r = 0; r < table.rowCount(); ++r) texts.append(table.cell(c, r));
        return texts;
    }
};

TEST_F(LevelColumnFilesTest, GeneratorImportTakesTheCapSetFieldOfEachTonewheelLine) {
    const QString path = write("gen.vrg",
                               "TG, strip, note, 1955, 1961, 1972, recapped\r\n"
                               "TG, strip, note, 12.5, 13, 14, 15\r\n"
                               "2, 4, C#1, soft, 22, 23, 24\r\n"
                               "\r\n"
                               "4, 5, D#1, 7,8,9,10\r\n");
    // Row 3 belongs to the empty line of the file. The marker shows that such a line writes
    // nothing, yet still uses up its row: the line after it lands in row 4.
    table.setCell(ColLevel, 3, "kept");
    const struct {
        // Fields count from zero: in "TG, strip, note, 12.5, 13, 14, 15" field 4 is "13" and field
        // 6 is "15". The row comes from the position of the line, not from its first field, which
        // is "TG" in the line for row 1.
        int field;
        const char* row1;
        const char* row2;
        const char* row4;
    } cases[] = {{4, "13", "22", "8"}, {6, "15", "24", "10"}, {3, "12.5", "soft", "7"}};
    for (const auto& c : cases) {
        // Cleared for each case, so that the check at the end of the loop sees the flag set by
        // this import and not by the one before.
        state.RescalePending = false;
        ASSERT_TRUE(ImportGeneratorColumn(table, c.field, path).ok()) << c.field;
        EXPECT_EQ(table.cell(ColLevel, 1), c.row1) << c.field;
        EXPECT_EQ(table.cell(ColLevel, 2), c.row2) << c.field;
        EXPECT_EQ(table.cell(ColLevel, 3), "kept") << c.field;  // a line without fields
        EXPECT_EQ(table.cell(ColLevel, 4), c.row4) << c.field;
        // The file ends with the line for row 4, so row 5 keeps its default.
        EXPECT_EQ(table.cell(ColLevel, 5), "0") << c.field;
        EXPECT_EQ(table.cell(ColLevel, 0), "Level") << c.field;  // the header line never arrives
        EXPECT_TRUE(state.RescalePending);
    }
    EXPECT_EQ(table.cell(ColRef, 1), "0");
}

TEST_F(LevelColumnFilesTest, AShortGeneratorLineIsReportedWithItsLineNumberAndChangesNothing) {
    const QString path = write("short.vrg",
                               "header\r\n"
                               "1, 90, C1, 68, 69, 70, 71\r\n"
                               "2, 90, C#1, 68\r\n");
    table.setCurrentRow(40);
    const QStringList before = column(ColLevel);
    const FileOutcome outcome = ImportGeneratorColumn(table, 4, path);
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.warning.contains("Line 3")) << outcome.warning.toStdString();
    EXPECT_TRUE(outcome.warning.contains("nothing was imported")) << outcome.warning.toStdString();
    EXPECT_EQ(column(ColLevel), before);
    EXPECT_FALSE(state.RescalePending);
    EXPECT_EQ(table.currentRow(), 40);
    // The same line suffices for an earlier field.
    EXPECT_TRUE(ImportGeneratorColumn(table, 3, path).ok());
    EXPECT_EQ(table.cell(ColLevel, 2), "68");
}

TEST_F(LevelColumnFilesTest, ColumnImportTakesNonNegativeNumbersInOrder) {
    // Blanks around a number, a form feed among them, are not part of it (found by fuzzing: the
    // cell's one line ended at the form feed, before the number).
    QByteArray bytes = "Levels\r\n12,5\r\n-3\r\n\r\nword\r\n\f 2 \r\n";
    // The heading, -3, the empty line and the word take no row, so 12,5 goes to row 1, 2 to row 2,
    // and each v here to the row of its own number. That makes 91 values, and row 92 must stay as
    // it is.
    for (int v = 3; v <= 91; ++v) bytes += QByteArray::number(v) + "\r\n";
    table.setCell(ColLevel, 92, "92 kept");
    ASSERT_TRUE(ImportLevelColumn(table, ColLevel, write("levels.txt", bytes)).ok());
    EXPECT_EQ(table.cell(ColLevel, 0), "Level");
    // The decimal comma of the file is stored as a point.
    EXPECT_EQ(table.cell(ColLevel, 1), "12.5");
    EXPECT_EQ(table.cell(ColLevel, 2), "2");
    EXPECT_EQ(table.cell(ColLevel, 91), "91");
    EXPECT_EQ(table.cell(ColLevel, 92), "92 kept");
    EXPECT_EQ(table.cell(ColRef, 1), "0");
    EXPECT_TRUE(state.RescalePending);
}

TEST_F(LevelColumnFilesTest, LinesPassedOverOtherThanEmptyOnesAndAHeaderAreNamedAfterwards) {
    QByteArray values;
    for (int v = 1; v <= 96; ++v) values += QByteArray::number(v) + "\r\n";
    // In the first case the lines are 1 heading, 2 "12,5", 3 "-3", 4 empty, 5 blanks and 6 "word",
    // so only 3 and 6 are named. A first line with a digit in it is not taken for a heading. At
    // most five numbers are listed, though the count is the full one. The 96 values fill every
    // row, so a word after them moves nothing and is not reported.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* passedOver;  // count and line numbers; empty: no notice
    } cases[] = {
        {"header, negative number, blanks, word", "Levels\r\n12,5\r\n-3\r\n\r\n  \r\nword\r\n" + values,
         "2 (line numbers 3, 6)"},
        {"a header with a digit", "Levels 2024\r\n" + values, "1 (line numbers 1)"},
        {"units and thousands", "12.5 mV\r\n1,234.5\r\na\r\nb\r\nc\r\nd\r\n" + values,
         "6 (line numbers 1, 2, 3, 4, 5, ...)"},
        {"after the last row", values + "word\r\n", ""},
        {"the export's header", "Scaled\r\n" + values, ""},
    };
    for (const auto& c : cases) {
        const QString path = write("levels.txt", c.bytes);
        const FileOutcome outcome = ImportLevelColumn(table, ColRef, path);
        ASSERT_TRUE(outcome.ok()) << c.name;
        const QString notice = QStringLiteral("Lines passed over in \"%1\" because they hold no number of zero or "
                                              "more: %2. Each value after such a line moved up one row.");
        // An empty passedOver begins with its terminating zero, so the condition is false and no
        // notice is expected.
        const QString expected =
            *c.passedOver ? notice.arg(QDir::toNativeSeparators(path), QString::fromLatin1(c.passedOver)) : QString();
        EXPECT_EQ(outcome.notice, expected) << c.name;
    }
}

TEST_F(LevelColumnFilesTest, AColumnFileOfNinetyLinesImportsNothingAndSaysSo) {
    QByteArray bytes;
    // One value fewer than the 91 that the import accepts in the test above.
    for (int v = 1; v <= 90; ++v) bytes += QByteArray::number(v) + "\r\n";
    const QStringList before = column(ColRef);
    const FileOutcome outcome = ImportLevelColumn(table, ColRef, write("ninety.txt", bytes));
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.warning.contains("nothing was imported")) << outcome.warning.toStdString();
    EXPECT_EQ(column(ColRef), before);
    EXPECT_FALSE(state.RescalePending);
}

TEST_F(LevelColumnFilesTest, TheExportHasTheScaledColumnWithPointsAndReadsBackIntoAnotherColumn) {
    table.setCell(ColScaled, 1, "13,8");
    table.setCell(ColScaled, 96, "7.25");
    const QString path = dir.filePath("scaled.txt");
    ASSERT_TRUE(ExportScaledLevels(table, path).ok());
    const QStringList lines = ReadTextLines(path).lines;
    // The heading and one line for each of the 96 tonewheels, so the index of a line equals its
    // table row.
    ASSERT_EQ(lines.size(), 97);
    EXPECT_EQ(lines.first(), "Scaled");
    EXPECT_EQ(lines[1], "13.8");
    EXPECT_EQ(lines[96], "7.25");

    ASSERT_TRUE(ImportLevelColumn(table, ColRef, path).ok());
    // The first line of the file says "Scaled", but the heading of the target column stays.
    EXPECT_EQ(table.cell(ColRef, 0), "Ref");
    EXPECT_EQ(table.cell(ColRef, 1), "13.8");
    EXPECT_EQ(table.cell(ColRef, 96), "7.25");
}

}  // namespace
}  // namespace ws
