// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "tests/QtPrinters.h"

#include "common/NumberFormat.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Exercises the level table through its cells, its current cell, its hold on the cursor and its
// modified flag. The table works on the state object beside it, so cursor moves and column
// commands are also checked there, as SelectedTonewheel, GraphRedrawPending and RescalePending.
// Tests that expect a flag after an earlier step could have raised it clear it first. Every test
// starts from default cells and a default state.
class LevelTableTest : public ::testing::Test {
protected:
    // Declared before the table, which is constructed with it: members are initialised in the
    // order of their declaration and destroyed in reverse.
    MeasurementState state;
    LevelTable table{state};
    void SetUp() override {
        table.resetToDefault();
        // Comes after the reset, because the reset raises RescalePending. Assigning in place keeps
        // the same object, the one the table was built with.
        state = MeasurementState{};
    }
};

TEST_F(LevelTableTest, ResetFillsDefaults) {
    const QStringList headers = {"TG #", "Strip #", "Note", "Factory", "Ref", "Level", "Scaled",
                                 "Distort", "k2", "k3", "k4", "k5", "k6", "k7"};
    for (int c = 0; c < kTableColumns; ++c) EXPECT_EQ(table.cell(c, 0), headers[c]);
    struct Row {
        int row;
        const char* texts[4];
    } const rows[] = {
        {1, {"1", "90", "C1", "68"}},      {12, {"12", "52", "B1", "58"}},
        {13, {"13", "89", "C2", "15.6"}},  {91, {"91", "47", "F#8", "16.5"}},
        {96, {"96", "0", "B8", "16.5"}},
    };
    for (const Row& r : rows)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(table.cell(c, r.row), QString::fromLatin1(r.texts[c])) << r.row << "," << c;
    for (int r = 1; r < table.rowCount(); ++r)
        for (int c = ColRef; c < kTableColumns; ++c) ASSERT_EQ(table.cell(c, r), "0") << r << "," << c;
    // SetUp wiped the flag that its own reset had raised, so a second reset is needed to see it.
    table.resetToDefault();
    EXPECT_TRUE(state.RescalePending);
    EXPECT_EQ(table.rowCount(), 97);
}

TEST_F(LevelTableTest, ClearLevelsAndCopyToReferenceTouchOnlyTheirColumns) {
    table.setCell(ColRef, 5, "3");
    table.setCell(ColLevel, 5, "12.5");
    table.setCell(ColScaled, 5, "13.8");
    // An empty cell, to see below that the copy does not turn it into "0".
    table.setCell(ColScaled, 6, "");
    table.setCell(ColDistort, 5, "2.1");
    table.setCell(ColK2, 5, "1.5");
    // Zeroes Level and Distort. Scaled keeps 13.8 although the level it stood beside is gone;
    // RescalePending records that it is due.
    table.clearLevels();
    EXPECT_EQ(table.cell(ColLevel, 5), "0");
    EXPECT_EQ(table.cell(ColDistort, 5), "0");
    EXPECT_EQ(table.cell(ColRef, 5), "3");
    EXPECT_EQ(table.cell(ColScaled, 5), "13.8");
    EXPECT_EQ(table.cell(ColK2, 5), "1.5");
    EXPECT_TRUE(state.RescalePending);

    state.RescalePending = false;
    table.copyLevelsToReference();
    // The copy takes the Scaled column, not Level: Level in this row is already "0", and Ref
    // receives 13.8.
    EXPECT_EQ(table.cell(ColRef, 5), "13.8");
    EXPECT_EQ(table.cell(ColRef, 6), "");  // character for character, empty cells too
    EXPECT_EQ(table.cell(ColRef, 7), "0");
    EXPECT_TRUE(state.RescalePending);
}

TEST_F(LevelTableTest, SelectingACellSelectsItsTonewheelAndMovingToTheSameCellDoesNothing) {
    QSignalSpy moved(&table, &LevelTable::currentCellChanged);
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(table.currentColumn(), ColLevel);
    // selectCell and cell take the column first, then the row, while index, used with setData and
    // flags, takes the row first.
    EXPECT_TRUE(table.selectCell(7, 40));
    EXPECT_EQ(state.SelectedTonewheel, 40);
    EXPECT_TRUE(state.GraphRedrawPending);
    // Column and row move together here, so there is one signal and not two.
    EXPECT_EQ(moved.count(), 1);

    state.GraphRedrawPending = false;
    table.setCurrentRow(40);
    table.setCurrentColumn(7);
    EXPECT_FALSE(state.GraphRedrawPending);
    EXPECT_EQ(moved.count(), 1);

    table.setCurrentRow(46);
    table.setCurrentColumn(ColLevel);
    EXPECT_EQ(table.currentRow(), 46);
    EXPECT_EQ(table.currentColumn(), ColLevel);
    EXPECT_EQ(state.SelectedTonewheel, 46);
    // One signal from selectCell and one from each of the two setters, since row and column are
    // now moved separately.
    EXPECT_EQ(moved.count(), 3);
}

// A fixed cell can be current (its tonewheel is selected), but typed text is refused with the
// commands that do change its column, and nothing changes.
TEST_F(LevelTableTest, FixedCellsCanBeCurrentButRefuseTypedTextNamingWhatChangesThem) {
    // The header row cannot be current: the call returns false and the cursor stays at its
    // starting row.
    EXPECT_FALSE(table.selectCell(ColLevel, 0));
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_TRUE(table.selectCell(ColRef, 10));
    EXPECT_EQ(table.currentColumn(), ColRef);
    EXPECT_EQ(state.SelectedTonewheel, 10);

    QSignalSpy refused(&table, &LevelTable::cellRefused);
    // Taken after the selections above, so the comparison at the end covers the refused edits
    // alone.
    const bool modified = table.isModified();
    const int steps = table.history().count();
    const QString onlyReset = QStringLiteral("it changes by Reset to Default or by opening a table.");
    const struct {
        int column;
        QString message;
    } fixed[] = {
        {ColTonewheel, "The TG # column is read-only: " + onlyReset},
        {ColStrip, "The Strip # column is read-only: " + onlyReset},
        {ColNote, "The Note column is read-only: " + onlyReset},
        {ColFactory, "The Factory column is read-only: " + onlyReset},
        {ColRef, "The Ref column is read-only: it changes by Copy Levels to Reference, by importing a reference "
                 "column, by Reset to Default or by opening a table."},
    };
    for (const auto& f : fixed) {
        const QString before = table.cell(f.column, 10);
        EXPECT_FALSE(table.setData(table.index(10, f.column), "99")) << f.column;
        EXPECT_EQ(table.cell(f.column, 10), before);
        // An assertion rather than an expectation, because takeFirst needs an entry to take.
        // Taking each one also empties the spy, which the header row check below relies on.
        ASSERT_FALSE(refused.isEmpty()) << f.column;
        EXPECT_EQ(refused.takeFirst().at(0).toString(), f.message);
        EXPECT_EQ(table.flags(table.index(10, f.column)), Qt::ItemIsEnabled | Qt::ItemIsSelectable) << f.column;
    }
    EXPECT_EQ(table.isModified(), modified);
    EXPECT_EQ(table.history().count(), steps);

    EXPECT_FALSE(table.setData(table.index(0, ColLevel), "99")) << "the header row";
    EXPECT_TRUE(refused.isEmpty()) << "the header row is no cell to type into";
    EXPECT_TRUE(table.setData(table.index(10, ColLevel), "12.5"));
    EXPECT_EQ(table.cell(ColLevel, 10), "12.5");
    EXPECT_FALSE(table.flags(table.index(0, ColLevel)) & Qt::ItemIsEditable);
    EXPECT_TRUE(table.flags(table.index(3, ColK7)) & Qt::ItemIsEditable);
}

// Under a hold the user's own selections still move the cursor at once; released, it goes where
// the newest move would have put it, whether the user's or measuring's.
TEST_F(LevelTableTest, AHeldCurrentCellGoesWhereTheNewestMoveWouldHavePutIt) {
    const struct {
        const char* moves;
        std::function<void()> whileHeld;
        // While held, selectCell still moves the cursor, but setCurrentRow and setCurrentColumn
        // wait. In the last case the row therefore reads 30 after setCurrentRow(46) and becomes 46
        // on release; in the second the later selection of row 30 replaces the waiting 46.
        int heldRow, releasedColumn, releasedRow;
    } cases[] = {
        {"the user's selection", [this] { table.selectCell(ColK2, 30); }, 30, ColK2, 30},
        {"a tick, then the user's selection",
         [this] {
             table.setCurrentRow(46);
             table.setCurrentColumn(ColLevel);
             table.selectCell(ColRef, 30);
         },
         30, ColRef, 30},
        {"the user's selection, then a tick",
         [this] {
             table.selectCell(ColRef, 30);
             table.setCurrentRow(46);
             table.setCurrentColumn(ColLevel);
         },
         30, ColLevel, 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        // Row 20 occurs in none of the moves, so a cursor that failed to move cannot pass for one
        // that did.
        table.selectCell(ColLevel, 20);
        table.holdCurrentCell(true);
        c.whileHeld();
        EXPECT_EQ(table.currentRow(), c.heldRow);
        table.holdCurrentCell(false);
        EXPECT_EQ(table.currentColumn(), c.releasedColumn);
        EXPECT_EQ(table.currentRow(), c.releasedRow);
        EXPECT_EQ(state.SelectedTonewheel, c.releasedRow);
    }
}

TEST_F(LevelTableTest, AShorterTableIgnoresCellsBeyondItsLastRow) {
    std::vector<QStringList> rows(50, QStringList{"x"});
    table.replaceRows(rows);
    EXPECT_EQ(table.rowCount(), 50);
    // The rows are 0 to 49. A write beyond them is dropped, and a read outside the table gives an
    // empty text.
    table.setCell(ColLevel, 91, "12");
    EXPECT_EQ(table.cell(ColLevel, 91), "");
    EXPECT_EQ(table.cell(ColLevel, -1), "");
    // Columns run from 0 to 13, so 14 is the first one outside.
    EXPECT_EQ(table.cell(14, 1), "");
    table.resetToDefault();
    EXPECT_EQ(table.cell(ColTonewheel, 49), "49");
    EXPECT_EQ(table.cell(ColNote, 49), "C5");
    // The reset fills the rows that exist and adds none: row 49 has its defaults again, but there
    // is still no row 60, so the move is ignored.
    table.setCurrentRow(60);
    EXPECT_EQ(table.currentRow(), 1);
}

TEST_F(LevelTableTest, ACurrentRowLostToAShorterTableMovesWithTheSelectionEvents) {
    table.setCurrentRow(40);
    table.replaceRows(std::vector<QStringList>(20, QStringList{"x"}));
    // Twenty rows are numbered 0 to 19, so the cursor falls back from 40 to the last one, and the
    // selected tonewheel follows.
    EXPECT_EQ(table.currentRow(), 19);
    EXPECT_EQ(state.SelectedTonewheel, 19);

    table.replaceRows({QStringList{"header only"}});
    // With only the header left no row can be current, which -1 expresses. The cursor returns to
    // row 1 once tonewheel rows exist again.
    EXPECT_EQ(table.currentRow(), -1);
    state.GraphRedrawPending = false;
    table.replaceRows(std::vector<QStringList>(97, QStringList{"x"}));
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(state.SelectedTonewheel, 1);
    EXPECT_TRUE(state.GraphRedrawPending);
}

TEST_F(LevelTableTest, ACellHoldsOneLineHoweverItsTextArrives) {
    const struct {
        // The text is cut at the first tab or line break, form feed and vertical tab included, so
        // a text that starts with a break leaves nothing. Other control characters are dropped and
        // the text around them joins up: 1, 2 and 3 become "123".
        QString given;
        QString kept;
    } cases[] = {
        {"12.5\r\n", "12.5"},
        {"12.5\n13", "12.5"},
        {"\r\n12.5", ""},
        {"12.5\t13\t", "12.5"},
        {"a\vb", "a"},
        {"a\fb", "a"},
        {QStringLiteral("a\u2028b"), "a"},
        {QStringLiteral("a\u0085b"), "a"},
        {QStringLiteral("1\u0001" "2\u007f" "3\u009b"), "123"},
        {QStringLiteral("Ström \"1\", 2"), QStringLiteral("Ström \"1\", 2")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OneLineCellText(c.given), c.kept);
        // setCell takes any text, such as "a", while setData below accepts only a number or an
        // empty text, judged after the cut: "12.5\n13" passes as "12.5".
        table.setCell(ColLevel, 5, c.given);
        EXPECT_EQ(table.cell(ColLevel, 5), c.kept);
        // Typed, what the cell keeps must be a number: the rest is refused as it stands.
        const bool number = c.kept.isEmpty() || numberFormat().parse(c.kept).has_value();
        const QString before = table.cell(ColDistort, 6);
        EXPECT_EQ(table.setData(table.index(6, ColDistort), c.given), number);
        EXPECT_EQ(table.cell(ColDistort, 6), number ? c.kept : before);
    }
    // Loaded rows obey the same rule, in the header too. The vertical tab ends the second text
    // after "90", so the 0 behind it is lost.
    table.replaceRows({QStringList{"TG\r\n#"}, QStringList{"1", "90\u000b0"}});
    EXPECT_EQ(table.cell(ColTonewheel, 0), "TG");
    EXPECT_EQ(table.cell(ColStrip, 1), "90");
}

TEST_F(LevelTableTest, EveryChangeOfACellButADerivedOneMakesTheTableModified) {
    QSignalSpy changes(&table, &LevelTable::modifiedChanged);
    table.setModified(false);
    ASSERT_FALSE(table.isModified());
    // Writing the text a cell already holds is no change and must not mark the table.
    table.setCell(ColLevel, 3, table.cell(ColLevel, 3));
    table.setDerivedCell(ColScaled, 3, "4.4");
    EXPECT_EQ(table.cell(ColScaled, 3), "4.4");
    EXPECT_FALSE(table.isModified());

    table.setCell(ColLevel, 3, "4");
    EXPECT_TRUE(table.isModified());
    table.setModified(false);
    EXPECT_EQ(changes.count(), 3);  // saved after the fixture's reset, a level typed, saved again

    const struct {
        const char* name;
        std::function<void()> action;
    } actions[] = {
        {"Clear Levels", [this] { table.clearLevels(); }},
        {"Copy Levels to Reference", [this] { table.copyLevelsToReference(); }},
        {"Reset to Default", [this] { table.resetToDefault(); }},
        {"a load", [this] { table.replaceRows({QStringList{"TG #"}, QStringList{"1"}}); }},
    };
    // The cells set above give the commands something to change: Clear Levels turns the 4 into 0,
    // Copy Levels to Reference puts 4.4 where Ref had 0, and Reset to Default then returns both
    // Ref and Scaled to 0.
    for (const auto& a : actions) {
        a.action();
        EXPECT_TRUE(table.isModified()) << a.name;
        table.setModified(false);
    }
}

}  // namespace
}  // namespace ws
