#pragma once
// What the acquisition tick needs of the level table: cell texts and the current cell. The
// table model implements it; the tick does not depend on the table's window or files.
#include <QString>

namespace ws {

class LevelCells {
public:
    virtual ~LevelCells() = default;
    // Outside the grid a read gives "" and a write does nothing.
    virtual QString cell(int column, int row) const = 0;
    virtual void setCell(int column, int row, const QString& text) = 0;
    // A cell whose text follows from other cells (the Scaled column recomputed from the Level
    // column and Rec Shift): the level table does not count its change as unsaved work.
    virtual void setDerivedCell(int column, int row, const QString& text) { setCell(column, row, text); }
    // Rows including the header row 0: 97 as designed.
    virtual int gridRowCount() const = 0;
    // Moving the current cell runs the table's selection events; to where it is, nothing.
    virtual void setCurrentRow(int row) = 0;
    virtual void setCurrentColumn(int column) = 0;
};

}  // namespace ws
