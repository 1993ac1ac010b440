// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/PaintBox.h"
#include "app/widgets/RockerSwitch.h"
#include "common/QPainterCanvas.h"
#include "graph/GraphGeometry.h"
#include "graph/ScreenGraph.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// Tests the one undo history that the main window and the table window share: typed cells, strokes
// drawn in the graph, and the keys that undo and redo them. SetUp() starts the window and stops
// its timer, so that the edits made by a test are the ones in the history. Key tests call
// activate() before sending keys, since shortcuts belong to the active window. Graph tests turn
// tonewheel numbers into pixels with graphX() and compare whole rows before and after.
class MainWindowUndoTest : public ::testing::Test, public MainWindowFixture {
protected:
    std::unique_ptr<TForm12> window;

    void SetUp() override {
        window = start();
        window->TimerRefresh.stop();  // no tick writes the table meanwhile
    }
    // Makes w the active window, as a click on it does.
    static void activate(QWidget* w) {
        w->activateWindow();
        // ASSERT returns from this function but not from the test that called it, so the test runs
        // on with the failure recorded.
        ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }));
    }
    LevelTable& table() { return window->table(); }
    // The texts of every cell of rows first to last.
    std::vector<QStringList> rows(int first, int last) {
        std::vector<QStringList> texts;
        for (int r = first; r <= last; ++r) {
            QStringList row;
            for (int c = 0; c < kTableColumns; ++c) row.append(table().cell(c, r));
            texts.push_back(row);
        }
        return texts;
    }
    // x of a tonewheel in the screen graph, whose layout this drawing repeats.
    int graphX(int tonewheel) {
        // The bitmap has the size of the real drawing area, because the x positions follow from
        // it. The drawing itself is thrown away; what counts is the geometry that Draw() fills in.
        QImage bitmap = makeViewBitmap(window->DrawingBox->width(), window->DrawingBox->height());
        GraphGeometry geometry;
        ScreenGraph(bitmap, geometry).Draw(-1, table());
        return geometry.TonewheelToX(tonewheel);
    }
    void drag(int tonewheel, int y) {
        const QPoint at(graphX(tonewheel), y);
        // A move names no button as its cause but lists the left one as held, which is how Qt
        // reports a drag.
        QMouseEvent move(QEvent::MouseMove, at, window->DrawingBox->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(window->DrawingBox, &move);
    }
};

TEST_F(MainWindowUndoTest, UndoAndRedoKeysOfEitherWindowActOnTheOneHistory) {
    TForm13* tableWindow = window->tableWindow();
    ASSERT_FALSE(table().history().canUndo()) << "start-up leaves nothing to undo";
    EXPECT_FALSE(window->Undo1->isEnabled());
    const QString before = table().cell(ColLevel, 32);
    // setData() records a step, as typing in the cell does.
    table().setData(table().index(32, ColLevel), QStringLiteral("5.1"));
    EXPECT_EQ(window->Undo1->text(), "&Undo Type Level of tonewheel 32");
    EXPECT_EQ(tableWindow->Undo1->text(), "&Undo Type Level of tonewheel 32");

    // Both windows are tried with both redo keys, Ctrl+Shift+Z and Ctrl+Y. Each pass undoes and
    // then redoes the same step, so it ends with "5.1" in place for the next.
    const struct {
        QWidget* window;
        QKeyCombination undo;
        QKeyCombination redo;
    } cases[] = {
        {window.get(), Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {tableWindow, Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        {window.get(), Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y},
        {tableWindow, Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_Y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString() + " " + QKeySequence(c.redo).toString().toStdString());
        activate(c.window);
        QTest::keyClick(c.window, c.undo.key(), c.undo.keyboardModifiers());
        EXPECT_EQ(table().cell(ColLevel, 32), before);
        EXPECT_EQ(window->Redo1->text(), "&Redo Type Level of tonewheel 32");
        EXPECT_EQ(tableWindow->Redo1->text(), "&Redo Type Level of tonewheel 32");
        QTest::keyClick(c.window, c.redo.key(), c.redo.keyboardModifiers());
        EXPECT_EQ(table().cell(ColLevel, 32), "5.1");
    }
    // Undo and redo move along the history without adding to it, so four passes still leave one
    // step.
    EXPECT_EQ(table().history().count(), 1);
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join('\n').toStdString();
}

TEST_F(MainWindowUndoTest, AStrokeAcrossTheGraphIsOneStep) {
    window->AbRockerSwitchEdit->setChecked(true);
    // Rows 19 to 32 reach past the stroke's 20 to 30, so the comparison also covers its
    // neighbours.
    const auto before = rows(19, 32);
    QTest::mousePress(window->DrawingBox, Qt::LeftButton, {}, QPoint(graphX(20), 199));
    // From tonewheel 21 at y = 171 to 30 at y = 180, the point where the button is then released.
    for (int n = 21; n <= 30; ++n) drag(n, 150 + n);
    QTest::mouseRelease(window->DrawingBox, Qt::LeftButton, {}, QPoint(graphX(30), 180));
    const auto after = rows(19, 32);
    for (int n = 20; n <= 30; ++n) EXPECT_NE(table().cell(ColLevel, n), "0") << n;
    // Eleven tonewheels were set between press and release, yet one undo must take them all back.
    EXPECT_EQ(table().history().count(), 1);
    EXPECT_EQ(window->Undo1->text(), "&Undo Draw Levels");

    activate(window.get());
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rows(19, 32), before);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(rows(19, 32), after);
}

TEST_F(MainWindowUndoTest, CtrlZInAnOpenCellEditorTakesBackTheTypedTextNotATableStep) {
    TForm13* tableWindow = window->tableWindow();
    // A step lies ready in the history, so a Ctrl+Z that went to the table instead of the editor
    // would be noticed in row 10.
    table().setData(table().index(10, ColLevel), QStringLiteral("4.4"));
    activate(tableWindow);
    LevelGridView& grid = *tableWindow->StringGridLevels;
    table().selectCell(ColLevel, 40);
    // F2 opens the editor of the current cell, which the grid then returns as that index's widget.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr);
    const QString opened = editor->text();
    QTest::keyClicks(editor, QStringLiteral("12"));
    // Makes sure the typing changed the text; otherwise the undo check below would prove nothing.
    ASSERT_NE(editor->text(), opened);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), opened);
    EXPECT_EQ(table().cell(ColLevel, 10), "4.4") << "the table's step stays";
    EXPECT_EQ(table().history().count(), 1);
    // Escape leaves the editor without taking its text into the table.
    QTest::keyClick(editor, Qt::Key_Escape);
}

}  // namespace
}  // namespace ws
