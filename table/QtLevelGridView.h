#pragma once
#include <QTableView>

#include "table/LevelTable.h"

namespace ws {

class GridKeyFilter;

// The level grid (StringGridLevels): every cell of the level table, row 0 held above the
// scrolling rows as the header, columns 0 to 4 fixed. Only cells in columns 5 to 13 of rows 1
// and up can become current; the view follows the table's current cell, and a user's click or
// key moves it through LevelTable::selectCell. Cells are edited in place and stored as typed.
class LevelGridView : public QTableView {
    Q_OBJECT
public:
    // The table is owned by the main window and outlives the view.
    explicit LevelGridView(LevelTable& table, QWidget* parent = nullptr);

    static constexpr int kRowHeight = 18;
    // Pixel widths of columns 0 to 13.
    static constexpr int kColumnWidths[kTableColumns] = {40, 60, 60, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40, 40};

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString&) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void updateGeometries() override;

private:
    void showTableCurrentCell();
    void redrawAll();
    // Repaints the cells of one row (nothing for the header row or a row the table lacks).
    void redrawRow(int row);

    LevelTable& table_;
    GridKeyFilter* keyFilter_;
    // Shows row 0 over the top of the viewport, so the header stays in place while rows scroll.
    QTableView* headerRow_;
    int shadedRow_ = -1;  // the row whose fixed cells are drawn shaded as the current row's
};

}  // namespace ws
