// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <functional>

#include "tests/QtPrinters.h"
#include "tests/table/TableFileFixture.h"

#include "table/LevelColumnFiles.h"
#include "app/tablewindow/QtEditMenu.h"
#include "table/TableFiles.h"

namespace ws {
namespace {

// Every cell of every row.
using Texts = std::vector<QStringList>;

// Adds an Edit menu to the file fixture, so that a step can be checked both in the table's history
// and in the menu's items. Being members of the derived class, the bar and the menu are destroyed
// before the table they work on.
class TableHistoryTest : public TableFileFixture {
protected:
    QMenuBar bar;
    EditMenu edit = AddEditMenu(bar, table);

    void SetUp() override {
        // The base must run first: its reset would overwrite the texts filled in below.
        TableFileFixture::SetUp();
        // Texts that differ in every column of every data row, so that a step that put back the
        // wrong cell cannot go unseen.
        for (int r = 1; r < table.rowCount(); ++r)
            for (int c = ColRef; c < kTableColumns; ++c) table.setCell(c, r, QStringLiteral("%1.%2").arg(r).arg(c));
        // Filling the cells left steps and set the unsaved marker. Both are cleared, so a test
        // starts at zero steps with this table as the saved one.
        table.history().clear();
        table.setModified(false);
    }
    // Includes the header row and, by its length, the number of rows, so a comparison also sees an
    // opened file that replaced the header or shortened the table.
    Texts texts() const {
        Texts rows;
        for (int r = 0; r < table.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < kTableColumns; ++c) row.append(table.cell(c, r));
            rows.push_back(row);
        }
        return rows;
    }
    QString levels(const char* name) {
        QByteArray lines = "Level\r\n";
        for (int r = 1; r <= 96; ++r) lines += QByteArray::number(r * 3) + "\r\n";
        return write(name, lines);
    }
};

TEST_F(TableHistoryTest, EachCommandIsOneStepThatUndoAndRedoTakeBackAndMakeAgain) {
    QByteArray generator = "TG, strip, note, 1955, 1961, 1972, recapped\r\n";
    // Field 4, counted from 0, is the 1961 column and holds the row number. The import below
    // passes 4 and so must name its step after 1961.
    for (int r = 1; r <= 96; ++r) generator += "x, y, z, 1, " + QByteArray::number(r) + ", 3, 4\r\n";
    const QString generatorFile = write("gen.vrg", generator);
    const QString levelFile = levels("levels.txt");
    const QString tableFile = write("R&D.vra", "\"TG #\",\"a\",\r\n\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\r\n");

    const struct {
        const char* step;
        std::function<void()> command;
    } cases[] = {
        {"Type Level of tonewheel 32", [&] { table.setData(table.index(32, ColLevel), QStringLiteral("5.1")); }},
        {"Change Ref of tonewheel 3", [&] { table.setCell(ColRef, 3, QStringLiteral("7")); }},
        {"Clear Levels", [&] { table.clearLevels(); }},
        {"Reset to Default", [&] { table.resetToDefault(); }},
        {"Copy Levels to Reference", [&] { table.copyLevelsToReference(); }},
        {"Import 1961 Generator CapSet", [&] { ASSERT_TRUE(ImportGeneratorColumn(table, 4, generatorFile).ok()); }},
        {"Import Reference Column", [&] { ASSERT_TRUE(ImportLevelColumn(table, ColRef, levelFile).ok()); }},
        {"Import Levels Column", [&] { ASSERT_TRUE(ImportLevelColumn(table, ColLevel, levelFile).ok()); }},
        {"Open Table R&D.vra", [&] { ASSERT_TRUE(LoadStringGrid(table, tableFile).ok()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const QString step = QString::fromLatin1(c.step);
        const Texts before = texts();
        const QString fileBefore = table.fileName();
        c.command();
        const Texts after = texts();
        // A command without effect would make the comparison after undo say nothing.
        ASSERT_NE(after, before);
        EXPECT_EQ(table.history().undoText(), step);
        EXPECT_EQ(table.history().count(), 1);
        // A "&" of a file name is shown, not taken for the item's key.
        EXPECT_EQ(edit.Undo1->text(), "&Undo " + QString(step).replace('&', "&&"));
        EXPECT_TRUE(edit.Undo1->isEnabled());
        EXPECT_FALSE(edit.Redo1->isEnabled());
        EXPECT_EQ(edit.Redo1->text(), "&Redo");
        const QString fileAfter = table.fileName();

        // Opening a table asks for a rescale itself; with the flag cleared here, the check below
        // sees just what undo does.
        state.RescalePending = false;
        table.undo();
        EXPECT_EQ(texts(), before);
        EXPECT_EQ(table.fileName(), fileBefore);
        EXPECT_FALSE(state.RescalePending) << "Rec Shift has not moved: the texts put back are the table as it was";
        EXPECT_EQ(edit.Undo1->text(), "&Undo");
        EXPECT_FALSE(edit.Undo1->isEnabled());
        EXPECT_EQ(edit.Redo1->text(), "&Redo " + QString(step).replace('&', "&&"));
        EXPECT_TRUE(edit.Redo1->isEnabled());
        EXPECT_FALSE(table.isModified());

        table.redo();
        EXPECT_EQ(texts(), after);
        EXPECT_EQ(table.fileName(), fileAfter);
        EXPECT_TRUE(table.isModified());

        // Puts the filled table back for the next case. Clearing drops the step left for redo,
        // which keeps the count of 1 above true each time.
        table.undo();
        table.history().clear();
    }
}

TEST_F(TableHistoryTest, CommandsThatChangeNothingLeaveNoStep) {
    // Two lines are too few for the column of 96 levels, so the import is refused.
    const QString tooShort = write("short.txt", "1\r\n2\r\n");
    EXPECT_FALSE(ImportLevelColumn(table, ColLevel, tooShort).ok());
    EXPECT_FALSE(LoadStringGrid(table, dir.filePath("missing.vra")).ok());
    table.setData(table.index(5, ColLevel), table.cell(ColLevel, 5));
    EXPECT_EQ(table.history().count(), 0);
    EXPECT_FALSE(edit.Undo1->isEnabled());
}

TEST_F(TableHistoryTest, TheUnsavedMarkerFollowsTheHistory) {
    const auto type = [this](const char* text) { table.setData(table.index(7, ColLevel), QString::fromLatin1(text)); };
    type("1");
    EXPECT_TRUE(table.isModified());
    ASSERT_TRUE(SaveStringGrid(table, dir.filePath("saved.vra")).ok());
    // Makes the present step the saved one. From here the marker depends on whether the history
    // stands at this step, not on how many changes were made.
    table.setModified(false);

    type("2");
    EXPECT_TRUE(table.isModified());
    table.undo();
    EXPECT_FALSE(table.isModified()) << "back at the saved step";
    table.undo();
    EXPECT_TRUE(table.isModified()) << "undo after a save is allowed and unsaved";
    // Two undos lead past the saved step to the text from SetUp, row 7 and column 5.
    EXPECT_EQ(table.cell(ColLevel, 7), "7.5");
    table.redo();
    EXPECT_FALSE(table.isModified());
    // Typing while "2" still waits for redo drops it, hence no redo at the end.
    type("3");
    EXPECT_TRUE(table.isModified()) << "a change after the saved step";
    EXPECT_FALSE(table.history().canRedo());
}

TEST_F(TableHistoryTest, TheHistoryKeepsTheLast1000Steps) {
    // Types 1 to 1005. With 1000 steps kept, the oldest left is the one from 5 to 6, so undoing
    // them all ends at 5 and does not get back to the saved table.
    for (int i = 1; i <= kHistoryLimit + 5; ++i) table.setData(table.index(9, ColK2), QString::number(i));
    EXPECT_EQ(table.history().count(), kHistoryLimit);
    while (table.history().canUndo()) table.undo();
    EXPECT_EQ(table.cell(ColK2, 9), "5") << "the five oldest steps were dropped";
    EXPECT_TRUE(table.isModified());
}

TEST_F(TableHistoryTest, MergingStepsJoinUntilAnotherKeyAndDropOutWhenTheyEndWhereTheyBegan) {
    const auto measure = [this](int row, const QString& level) {
        // The row is the key for merging. The step ends when the lambda returns, and an equal key
        // on the next one joins the two.
        const TableStep step(table, QStringLiteral("Measure tonewheel %1").arg(row), row);
        table.setCell(ColLevel, row, level);
    };
    measure(46, "1");
    measure(46, "2");
    EXPECT_EQ(table.history().count(), 1);
    measure(47, "3");
    EXPECT_EQ(table.history().count(), 2);
    measure(47, "47.5");  // back where tonewheel 47 began
    EXPECT_EQ(table.history().count(), 1);
    EXPECT_EQ(table.history().undoText(), "Measure tonewheel 46");
    // The merged step runs from 46.5 to 2, so one undo skips the 1 in between.
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 46), "46.5");
}

TEST_F(TableHistoryTest, UndoKeepsTheScaledTextsOfOtherRowsAndRescalesOnlyWhenRecShiftMoved) {
    // A measurement writes the Scaled text of the tick before it (14.4 beside a level of 14.6).
    const auto measure = [this](int row, const char* level, const char* scaledText) {
        const TableStep step(table, QStringLiteral("Measure tonewheel %1").arg(row), row);
        table.setCell(ColLevel, row, QString::fromLatin1(level));
        table.setCell(ColScaled, row, QString::fromLatin1(scaledText));
    };
    measure(30, "14.6", "14.4");
    measure(31, "9.8", "9.7");
    table.undo();
    EXPECT_EQ(table.cell(ColScaled, 30), "14.4") << "a row the undone step never touched";
    EXPECT_FALSE(state.RescalePending);

    // A typed level is rescaled after its step; undo puts back the Scaled text it had before.
    table.setData(table.index(40, ColLevel), QStringLiteral("20"));
    // Written outside the step, yet redo has to bring this 20 back, so undo must note the Scaled
    // text it replaces.
    table.setDerivedCell(ColScaled, 40, QStringLiteral("20"));
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 40), "40.5");
    EXPECT_EQ(table.cell(ColScaled, 40), "40.6");
    table.redo();
    EXPECT_EQ(table.cell(ColScaled, 40), "20");
}

TEST_F(TableHistoryTest, UndoWaitsWhileAStepIsOpen) {
    table.setCell(ColLevel, 20, "1");
    table.beginStep(QStringLiteral("Draw Levels"));
    table.setCell(ColLevel, 21, "2");
    // Does nothing while "Draw Levels" is open; the step before it can be taken back only once the
    // open one has ended.
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 20), "1");
    table.endStep();
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 21), "21.5");
    EXPECT_EQ(table.cell(ColLevel, 20), "1");
}

}  // namespace
}  // namespace ws
