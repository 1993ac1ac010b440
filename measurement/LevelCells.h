// SPDX-License-Identifier: GPL-3.0-or-later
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

    // The changes made between beginStep and the matching endStep are one step of the table's
    // undo history, named name ("Measure tonewheel 46"); steps may nest, the outermost names
    // the step. A step with mergeKey >= 0 that directly follows a step with the same key joins
    // it, so consecutive measurements of one tonewheel are undone together. A step that changed
    // nothing leaves no trace.
    virtual void beginStep(const QString& name, int mergeKey = -1) {
        (void)name;
        (void)mergeKey;
    }
    virtual void endStep() {}
};

// Keeps a step of the table's history open while it lives.
class TableStep {
public:
    TableStep(LevelCells& cells, const QString& name, int mergeKey = -1) : cells_(cells) {
        cells_.beginStep(name, mergeKey);
    }
    ~TableStep() { cells_.endStep(); }
    TableStep(const TableStep&) = delete;
    TableStep& operator=(const TableStep&) = delete;

private:
    LevelCells& cells_;
};

}  // namespace ws
