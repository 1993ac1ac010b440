// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPoint>
#include <QTableView>
#include <QTimer>
#include <utility>
#include <vector>

#include "table/LevelTable.h"

namespace ws {

class GridKeyFilter;

// The level grid (StringGridLevels): every cell of the level table, row 0 held above the
// scrolling rows as the header, columns 0 to 4 fixed. Any cell of rows 1 and up can become
// current; the view follows the table's current cell, and a user's click or key moves it through
// LevelTable::selectCell. Cells in columns 5 to 13 are edited in place; typing into a fixed one
// is handed to the table, which refuses it and says why. While the user works in the grid (an
// editor open, or a key or click less than kUserInputHoldMs ago) the table holds its current
// cell: what measuring writes meanwhile goes into its rows, and the cursor stays where the user
// put it.
// A changed cell is repainted at once, then changes coming faster than kChangedCellRepaintMs
// apart are shown together when that time is up: the measured row changes every 60 ms, faster
// than anyone reads, and each repaint of the window costs a round trip to the window system.
// Three showings a second is the pace of a digital multimeter's display.
class LevelGridView : public QTableView {
    Q_OBJECT
public:
    // The table is owned by the main window and outlives the view.
    explicit LevelGridView(LevelTable& table, QWidget* parent = nullptr);

    static constexpr int kRowHeight = 18;
    static constexpr int kChangedCellRepaintMs = 330;
    // How long a key or click in the grid keeps measuring from moving the cursor. A tick comes
    // every 60 ms: without this, a click on a row to type into it is undone before the first key
    // arrives, and the typing goes into the measured row. Three seconds leave time to move the
    // hand from the mouse to the keys and read the cell, yet soon show the measuring again.
    static constexpr int kUserInputHoldMs = 3000;
    // Pixel widths of columns 0 to 13.
    static constexpr int kColumnWidths[kTableColumns] = {40, 60, 60, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40, 40};

protected:
    // An open editor holds the table's current cell where it is (LevelTable::holdCurrentCell):
    // measuring meanwhile neither moves it nor closes the editor. A key, F2 or a double click that
    // would type into a fixed cell gives the table the typed text to refuse.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // A key or click in the grid: the hold lasts until kUserInputHoldMs after the last one.
    void userInput();
    // The table's current cell is held while an editor is open or the user's last input is recent.
    void holdWhileTheUserWorks();
    void showTableCurrentCell();
    void redrawAll();
    // Repaints the cells of one row (nothing for the header row or a row the table lacks).
    void redrawRow(int row);

    LevelTable& table_;
    GridKeyFilter* keyFilter_;
    // Shows row 0 over the top of the viewport, so the header stays in place while rows scroll.
    QTableView* headerRow_;
    int shadedRow_ = -1;  // the row whose fixed cells are drawn shaded as the current row's
    // Cells changed while a repaint is held back (first and last of each change), repainted
    // where they are when repaintHold_ ends.
    std::vector<std::pair<QPoint, QPoint>> heldCells_;
    QTimer repaintHold_;
    // Runs from the user's last key or click in the grid until the hold ends ("userInputHold").
    QTimer userInputHold_;
};

}  // namespace ws
