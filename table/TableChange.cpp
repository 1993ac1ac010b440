// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableChange.h"

#include <algorithm>

#include "table/LevelTable.h"

namespace ws {

TableChange::TableChange(LevelTable& table, const QString& name, int mergeKey)
    : QUndoCommand(name), table_(table), mergeKey_(mergeKey) {}

void TableChange::recordCell(int column, int row, const QString& before, const QString& after) {
    // Steps are short (a measurement writes nine cells); a whole-table action has a few thousand,
    // searched once each.
    for (CellChange& change : cells_) {
        if (change.column == column && change.row == row) {
            change.after = after;
            return;
        }
    }
    cells_.push_back({column, row, before, after});
}

void TableChange::recordFileName(const QString& before, const QString& after) {
    if (fileNames_)
        (*fileNames_)[1] = after;
    else
        fileNames_ = std::array<QString, 2>{before, after};
}

void TableChange::finish(const TableRowTexts& rowsNow) {
    if (!rowsBefore_) return;
    // The rows cover every cell the step changed.
    rowsAfter_ = rowsNow;
    cells_.clear();
}

TableRowTexts TableChange::rowsBeforeStep(TableRowTexts rowsNow) const {
    for (auto change = cells_.rbegin(); change != cells_.rend(); ++change)
        rowsNow[static_cast<size_t>(change->row)][static_cast<size_t>(change->column)] = change->before;
    return rowsNow;
}

bool TableChange::changesNothing() const {
    const bool cellsKept = std::all_of(cells_.begin(), cells_.end(),
                                       [](const CellChange& change) { return change.before == change.after; });
    const bool nameKept = !fileNames_ || (*fileNames_)[0] == (*fileNames_)[1];
    return cellsKept && nameKept && (!rowsBefore_ || *rowsBefore_ == rowsAfter_);
}

size_t TableChange::heldBytes() const {
    size_t bytes = cells_.capacity() * sizeof(CellChange);
    for (const CellChange& change : cells_)
        bytes += static_cast<size_t>(change.before.capacity() + change.after.capacity()) * sizeof(QChar);
    const auto rowBytes = [](const TableRowTexts& rows) {
        size_t sum = rows.capacity() * sizeof(rows.front());
        for (const auto& row : rows)
            for (const QString& text : row) sum += static_cast<size_t>(text.capacity()) * sizeof(QChar);
        return sum;
    };
    if (rowsBefore_) bytes += rowBytes(*rowsBefore_) + rowBytes(rowsAfter_);
    return bytes;
}

void TableChange::apply(bool forward) {
    if (rowsBefore_) {
        table_.applyRows(forward ? rowsAfter_ : *rowsBefore_);
    } else if (forward) {
        for (const CellChange& change : cells_) table_.applyCell(change.column, change.row, change.after);
    } else {
        for (auto change = cells_.rbegin(); change != cells_.rend(); ++change)
            table_.applyCell(change->column, change->row, change->before);
    }
    if (fileNames_) table_.applyFileName((*fileNames_)[forward ? 1 : 0]);
    table_.afterHistoryMove();
}

void TableChange::undo() { apply(false); }

void TableChange::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    apply(true);
}

bool TableChange::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const TableChange*>(other);
    if (next->mergeKey_ != mergeKey_ || rowsBefore_ || next->rowsBefore_ || next->fileNames_ || fileNames_)
        return false;
    for (const CellChange& change : next->cells_) recordCell(change.column, change.row, change.before, change.after);
    // Measured back to where the step began: the history drops it.
    setObsolete(changesNothing());
    return true;
}

}  // namespace ws
