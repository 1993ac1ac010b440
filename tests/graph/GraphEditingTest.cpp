// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include <QImage>

#include "common/QPainterCanvas.h"
#include "graph/GraphEditing.h"
#include "graph/ScreenGraph.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Plays pointer presses, moves and releases on the level graph and checks what they leave in the
// table, the readouts, the shared state, the picture and the undo history. The first flag of a
// button set is the left button, the second the right. A position is turned into a tonewheel and a
// level through the geometry that the last drawing left, so the fixture draws once before any
// pointer event. A move selects or writes; the release closes the stroke and requests the rescale.
constexpr PointerButtons kNone{};
constexpr PointerButtons kLeft{true, false};
constexpr PointerButtons kRight{false, true};
constexpr PointerButtons kBoth{true, true};

class GraphEditingTest : public ::testing::Test {
protected:
    // The members are built in this order, and each takes references or values from those above
    // it, so reordering them would hand out objects not yet constructed.
    MeasurementState state;
    LevelTable table{state};
    GraphGeometry geometry;
    QImage bitmap = makeViewBitmap(766, 341);
    ScreenGraph screen{bitmap, geometry};
    GraphEditing editing{table, state, screen};

    void SetUp() override { resetTableAndScreen(); }

    void resetTableAndScreen() {
        table.resetToDefault();
        // These are the tonewheels the button cases hit. Their two cells get different texts, so a
        // case that only selects must leave both 7.5 and 8.3 in place, and a write to either one
        // shows.
        for (int n : {1, 22, 91}) {
            table.setCell(ColLevel, n, "7.5");
            table.setCell(ColScaled, n, "8.3");
        }
        // The start-up drawing leaves the screen layout behind.
        screen.Draw(-1, table);
        // Cleared last, so that no selection or rescale request from the set-up or an earlier case
        // can satisfy an expectation.
        state = MeasurementState{};
    }
};

TEST_F(GraphEditingTest, ButtonsSwitchAndPositionDecideBetweenSelectingAndWriting) {
    const struct {
        const char* name;
        PointerButtons buttons;
        // Pixels, with y growing downwards and the axis at 319. About 1.2 pixels make a tenth of a
        // millivolt, so y 199, 120 pixels up, gives 10. An x outside the grid is clamped to the
        // nearest end: 900 gives tonewheel 91, -40 gives 1.
        int x, y;
        bool edit;
        // A percentage taken back out of the pointer level for the Level cell: 10 / 1.1 gives 9.1,
        // 10 / 0.5 gives 20, and 0.1 / 1.5 is under a tenth and gives 0.
        double recShift;
        int tonewheel;
        const char* scaled;  // the tonewheel's cells afterwards
        // Compared as text, so the format counts too: the same tenth is .1 here but 0.1 in the
        // scaled cell.
        const char* level;
    } cases[] = {
        {"left with EDIT writes the pointer level", kLeft, 200, 199, true, 0, 22, "10", "10"},
        {"Rec Shift +10 unscales the Level cell", kLeft, 200, 199, true, 10, 22, "10", "9.1"},
        {"Rec Shift -50 doubles it", kLeft, 200, 199, true, -50, 22, "10", "20"},
        {"lowest tenth above the axis", kLeft, 200, 318, true, 0, 22, "0.1", ".1"},
        {"on the axis", kLeft, 200, 319, true, 0, 22, "0", "0"},
        {"below the axis", kLeft, 200, 340, true, 0, 22, "0", "0"},
        {"unscaled below a tenth reads 0", kLeft, 200, 318, true, 50, 22, "0.1", "0"},
        {"just below the top edge", kLeft, 200, 1, true, 0, 22, "26.6", "26.6"},
        {"left and right together write", kBoth, 200, 199, true, 0, 22, "10", "10"},
        {"right of the grid writes tonewheel 91", kLeft, 900, 199, true, 0, 91, "10", "10"},
        {"on the top edge only selects", kLeft, 200, 0, true, 0, 22, "8.3", "7.5"},
        {"above the top edge only selects", kLeft, 200, -30, true, 0, 22, "8.3", "7.5"},
        {"pedal range only selects", kLeft, 33, 199, true, 0, 1, "8.3", "7.5"},
        {"left of the grid selects tonewheel 1 only", kLeft, -40, 199, true, 0, 1, "8.3", "7.5"},
        {"EDIT off: left only selects", kLeft, 200, 199, false, 0, 22, "8.3", "7.5"},
        {"right only selects, EDIT on", kRight, 200, 199, true, 0, 22, "8.3", "7.5"},
        {"right only selects, EDIT off", kRight, 754, 199, false, 0, 91, "8.3", "7.5"},
    };
    for (const auto& c : cases) {
        resetTableAndScreen();
        const auto readouts = editing.DrawingBoxMouseMove(c.buttons, c.x, c.y, c.edit, c.recShift);
        ASSERT_TRUE(readouts.has_value()) << c.name;
        EXPECT_EQ(readouts->Tonewheel, c.tonewheel) << c.name;
        EXPECT_EQ(table.cell(ColScaled, c.tonewheel), QString::fromLatin1(c.scaled)) << c.name;
        EXPECT_EQ(table.cell(ColLevel, c.tonewheel), QString::fromLatin1(c.level)) << c.name;
        EXPECT_EQ(readouts->LabelTGnum, QString::number(c.tonewheel)) << c.name;
        EXPECT_EQ(readouts->LabelTGlevel, QString::fromLatin1(c.level) + " mV") << c.name;
        EXPECT_EQ(table.currentRow(), c.tonewheel) << c.name;
        EXPECT_EQ(state.SelectedTonewheel, c.tonewheel) << c.name;
        // Must be checked before the release below, which is what sets the request.
        EXPECT_FALSE(state.RescalePending) << c.name;
        // The graph was redrawn with the tonewheel highlighted.
        EXPECT_EQ(Rgb::fromQColor(bitmap.pixelColor(geometry.TonewheelToX(c.tonewheel), 60)), Rgb(160, 160, 160))
            << c.name;
        editing.DrawingBoxMouseUp();
    }
}

TEST_F(GraphEditingTest, NoLeftOrRightButtonDoesNothing) {
    // Red marks the untouched picture: a redraw would paint over it. Row 5 and the cleared
    // selection likewise differ from tonewheel 22, which x 200 would select.
    bitmap.fill(Qt::red);
    table.setCurrentRow(5);
    state = MeasurementState{};
    EXPECT_FALSE(editing.DrawingBoxMouseMove(kNone, 200, 199, true, 0).has_value());
    EXPECT_FALSE(editing.DrawingBoxMouseDown(kNone, 200, 199, true, 0).has_value());
    EXPECT_EQ(table.cell(ColScaled, 22), "8.3");
    EXPECT_EQ(table.currentRow(), 5);
    EXPECT_EQ(state.SelectedTonewheel, 0);
    EXPECT_EQ(bitmap.pixelColor(200, 60), QColor(Qt::red));
}

TEST_F(GraphEditingTest, PressWritesLikeAMoveAndReleaseRequestsARescale) {
    const auto readouts = editing.DrawingBoxMouseDown(kLeft, 200, 199, true, 10);
    ASSERT_TRUE(readouts.has_value());
    EXPECT_EQ(readouts->LabelTGlevel, "9.1 mV");
    EXPECT_EQ(table.cell(ColScaled, 22), "10");
    EXPECT_FALSE(state.RescalePending);
    editing.DrawingBoxMouseUp();
    EXPECT_TRUE(state.RescalePending);
}

TEST_F(GraphEditingTest, DragWritesOnlyTheReportedTonewheels) {
    for (int n = 19; n <= 26; ++n) table.setCell(ColScaled, n, "3");
    // No press comes first: a move with the left button held writes by itself. The tonewheels
    // skipped between two moves are not filled in, so 21 to 24 keep their 3.
    editing.DrawingBoxMouseMove(kLeft, geometry.TonewheelToX(20), 199, true, 0);
    editing.DrawingBoxMouseMove(kLeft, geometry.TonewheelToX(25), 199, true, 0);
    for (int n = 19; n <= 26; ++n)
        EXPECT_EQ(table.cell(ColScaled, n), n == 20 || n == 25 ? "10" : "3") << n;
}

TEST_F(GraphEditingTest, AStrokeFromPressToReleaseIsOneStepOfTheHistory) {
    table.history().clear();
    // Copies every column of rows 19 to 32, the drawn tonewheels 20 to 31 with one neighbour on
    // either side, so undo and redo are compared on whole rows.
    const auto rows = [this] {
        std::vector<QStringList> texts;
        for (int r = 19; r <= 32; ++r) {
            QStringList row;
            for (int c = 0; c < kTableColumns; ++c) row.append(table.cell(c, r));
            texts.push_back(row);
        }
        return texts;
    };
    const auto before = rows();
    editing.DrawingBoxMouseDown(kLeft, geometry.TonewheelToX(20), 199, true, 0);
    for (int n = 21; n <= 30; ++n) editing.DrawingBoxMouseMove(kLeft, geometry.TonewheelToX(n), 150 + n, true, 0);
    // A second press while the left button is still down must continue the open stroke, not begin
    // another step.
    editing.DrawingBoxMouseDown(kBoth, geometry.TonewheelToX(30), 100, true, 0);
    editing.DrawingBoxMouseUp(kLeft);  // the right button up, the left still held
    editing.DrawingBoxMouseMove(kLeft, geometry.TonewheelToX(31), 120, true, 0);
    editing.DrawingBoxMouseUp();
    const auto after = rows();
    // y 120 lies 199 pixels above the axis, which at about 1.2 pixels a tenth gives 16.6. It shows
    // that the partial release did not end the drag.
    EXPECT_EQ(table.cell(ColLevel, 31), "16.6");
    EXPECT_EQ(table.history().count(), 1);
    EXPECT_EQ(table.history().undoText(), "Draw Levels");

    table.undo();
    EXPECT_EQ(rows(), before);
    table.redo();
    EXPECT_EQ(rows(), after);

    // Selecting with the right button changes nothing and leaves no step.
    editing.DrawingBoxMouseDown(kRight, geometry.TonewheelToX(40), 199, true, 0);
    editing.DrawingBoxMouseUp();
    EXPECT_EQ(table.history().count(), 1);
}

// The window loses the focus mid-drag (another window raised over it): the stroke ends there as
// one step, and the drag draws nothing more until the button is pressed again.
TEST_F(GraphEditingTest, AStrokeEndedBeforeItsReleaseDrawsNothingMoreUntilTheNextPress) {
    table.history().clear();
    editing.DrawingBoxMouseDown(kLeft, geometry.TonewheelToX(40), 199, true, 0);
    editing.endStroke();
    const QString untouched = table.cell(ColLevel, 41);
    // The left button is still reported as held, yet the move must neither write nor open a stroke
    // of its own.
    editing.DrawingBoxMouseMove(kLeft, geometry.TonewheelToX(41), 150, true, 0);
    EXPECT_EQ(table.cell(ColLevel, 41), untouched);
    EXPECT_FALSE(table.strokeOpen());
    // The late release finds no stroke to close and must not add a second step.
    editing.DrawingBoxMouseUp();
    EXPECT_EQ(table.history().count(), 1);
    editing.DrawingBoxMouseDown(kLeft, geometry.TonewheelToX(41), 150, true, 0);
    EXPECT_NE(table.cell(ColLevel, 41), untouched) << "a new press draws again";
}

TEST_F(GraphEditingTest, UnscaledLevelIsLimitedTo100) {
    // A layout whose top lies far above 100 mV (a hand-made geometry; the next redraw replaces it).
    geometry.AxisY = 10000;
    geometry.RowTenth = 1.0;
    // y 1 is 9999 pixels above the axis, at one pixel a tenth 999.9. Taking out the shift of -50
    // doubles that to 1999.8, which the limit cuts to 100; the scaled cell is not cut.
    editing.DrawingBoxMouseMove(kLeft, 200, 1, true, -50);
    EXPECT_EQ(table.cell(ColScaled, 22), "999.9");
    EXPECT_EQ(table.cell(ColLevel, 22), "100");
}

TEST_F(GraphEditingTest, LevelReadoutShowsTheCellWhateverItHolds) {
    table.setCell(ColLevel, 22, "");
    // The right button only selects, so the empty cell stays empty and the readout is just the
    // unit with its leading space.
    EXPECT_EQ(editing.DrawingBoxMouseMove(kRight, 200, 100, false, 0)->LabelTGlevel, " mV");
}

}  // namespace
}  // namespace ws
