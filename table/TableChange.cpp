// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableChange.h"

#include <algorithm>

#include "table/LevelTable.h"

namespace ws {

TableChange::TableChange(LevelTable& table, const QString& name, int mergeKey, double recShift)
    : QUndoCommand(name), table_(table), mergeKey_(mergeKey), recShift_(recShift) {}

void TableChange::recordCell(int column, int row, const QString& before, const QString& after) {
    // Steps are short (a measurement writes nine cells); a whole-table action has a few thousand,
    // searched once each.
    for (CellChange& change : cells_) {
        // A second change to a cell only moves its after: "10" to "12" and then "12" to "15"
        // leaves one entry, "10" to "15". So a cell has at most one entry, and mergeWith relies on
        // this to join two steps.
        if (change.column == column && change.row == row) {
            change.after = after;
            return;
        }
    }
    cells_.push_back({column, row, before, after});
}

void TableChange::amendCell(int column, int row, const QString& before, const QString& after) {
    // A step that replaced the rows undoes from rowsBefore_ and redoes from rowsAfter_, so the new
    // text goes into the rows after and the before passed in is not needed. A row beyond those
    // kept is ignored.
    if (rowsBefore_) {
        if (static_cast<size_t>(row) < rowsAfter_.size()) rowsAfter_[static_cast<size_t>(row)][static_cast<size_t>(column)] = after;
        return;
    }
    recordCell(column, row, before, after);
}

// Called again within a step, this keeps the first before and replaces the after, so the pair
// spans the whole step.
void TableChange::recordProperties(const TableProperties& before, const TableProperties& after) {
    if (propertiesBeforeAfter_)
        (*propertiesBeforeAfter_)[1] = after;
    else
        propertiesBeforeAfter_ = std::array<TableProperties, 2>{before, after};
}

// As with the properties, the first before stays: 0 to 5 followed by 5 to 10 is held as 0 to 10.
void TableChange::recordRecShift(double before, double after) {
    if (recShiftBeforeAfter_)
        (*recShiftBeforeAfter_)[1] = after;
    else
        recShiftBeforeAfter_ = std::array<double, 2>{before, after};
}

void TableChange::renameFile(const QString& from, const QString& to) {
    if (!propertiesBeforeAfter_) return;
    // Both sides are renamed, so neither undo nor redo brings back the earlier name for this
    // document. The list of recent tables stays as recorded.
    for (TableProperties& properties : *propertiesBeforeAfter_) {
        if (properties.fileName == from) properties.fileName = to;
        // An empty name is an untitled table: a first save gives it its name in the line above,
        // but must not turn an empty last table into that file.
        if (!from.isEmpty() && properties.lastTable == from) properties.lastTable = to;
    }
}

void TableChange::recordRunBefore(const RunRecord& run, int tonewheel) {
    // Notes the history of one tonewheel unless the step already has it. The after stays null
    // until finish fills it in, so finish has to run before the step is redone.
    const auto note = [this, &run](int t) {
        for (const RunChange& change : runs_)
            if (change.tonewheel == t) return;
        runs_.push_back({t, run.historyRef(t), nullptr});
    };
    if (tonewheel != 0) {
        note(tonewheel);
        return;
    }
    // Tonewheels are numbered from 1, which leaves 0 free to mean all of them.
    for (int t = 1; t <= kMeasuredTonewheels; ++t) note(t);
}

// Closes the recording. Only tonewheels noted by recordRunBefore get an after; with a null run
// their after is left as it stands.
void TableChange::finish(const TableRowTexts& rowsNow, const RunRecord* run) {
    if (run != nullptr)
        for (RunChange& change : runs_) change.after = run->historyRef(change.tonewheel);
    if (!rowsBefore_) return;
    // The rows cover every cell the step changed.
    rowsAfter_ = rowsNow;
    // With both sets of rows kept, apply no longer looks at single cells, so their texts need not
    // be held twice.
    cells_.clear();
}

// Works on its own copy of the rows and leaves the table alone. rowsNow must still be the state
// this step led to, and the cells must not have been cleared by finish yet, or the result is not
// the state before the step.
TableRowTexts TableChange::rowsBeforeStep(TableRowTexts rowsNow) const {
    for (auto change = cells_.rbegin(); change != cells_.rend(); ++change)
        rowsNow[static_cast<size_t>(change->row)][static_cast<size_t>(change->column)] = change->before;
    return rowsNow;
}

// Compares the ends of the step, not what happened between: a cell typed over and then set back to
// its first text counts as unchanged. Properties, Rec Shift or rows that were not recorded count
// as unchanged too.
bool TableChange::changesNothing() const {
    const bool cellsKept = std::all_of(cells_.begin(), cells_.end(),
                                       [](const CellChange& change) { return change.before == change.after; });
    const bool propertiesKept = !propertiesBeforeAfter_ || (*propertiesBeforeAfter_)[0] == (*propertiesBeforeAfter_)[1];
    const bool runKept = std::all_of(runs_.begin(), runs_.end(),
                                     [](const RunChange& change) { return change.before == change.after; });
    const bool recShiftKept = !recShiftBeforeAfter_ || (*recShiftBeforeAfter_)[0] == (*recShiftBeforeAfter_)[1];
    return cellsKept && propertiesKept && runKept && recShiftKept && (!rowsBefore_ || *rowsBefore_ == rowsAfter_);
}

// Counts capacity, not size, because memory reserved but unused is held as well.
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
    // What a run's history holds is shared with the record and with neighbouring steps: counted
    // as references only.
    bytes += runs_.capacity() * sizeof(RunChange);
    return bytes;
}

size_t TableChange::runHistoryBytes(std::unordered_set<const void*>& counted) const {
    size_t bytes = 0;
    for (const RunChange& change : runs_)
        for (const RunRecord::HistoryRef& history : {change.before, change.after})
            if (history && counted.insert(history.get()).second) bytes += history->heldBytes();
    return bytes;
}

// Puts one side of the step into the table: rows or cells first, then properties, Rec Shift and
// run histories. afterHistoryMove comes last, when all of these are in place.
void TableChange::apply(bool forward) {
    if (rowsBefore_) {
        table_.applyRows(forward ? rowsAfter_ : *rowsBefore_);
    } else if (forward) {
        for (const CellChange& change : cells_) table_.applyCell(change.column, change.row, change.after);
    } else {
        for (auto change = cells_.rbegin(); change != cells_.rend(); ++change)
            table_.applyCell(change->column, change->row, change->before);
    }
    if (propertiesBeforeAfter_) table_.applyProperties((*propertiesBeforeAfter_)[forward ? 1 : 0]);
    if (recShiftBeforeAfter_) table_.applyRecShift((*recShiftBeforeAfter_)[forward ? 1 : 0]);
    for (const RunChange& change : runs_) table_.applyRun(change.tonewheel, forward ? change.after : change.before);
    // A step that moved Rec Shift wrote its Scaled texts with the value it moved to.
    table_.afterHistoryMove(recShiftBeforeAfter_ ? (*recShiftBeforeAfter_)[forward ? 1 : 0] : recShift_);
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
    // QUndoStack offers only commands with an equal id other than -1, so the cast holds as long as
    // no other command class on the stack uses kMergingId.
    const auto* next = static_cast<const TableChange*>(other);
    // Steps that replaced rows or changed properties stay separate: cell entries cannot be joined
    // with whole rows, and a file change keeps its own undo step.
    if (next->mergeKey_ != mergeKey_ || rowsBefore_ || next->rowsBefore_ || next->propertiesBeforeAfter_ || propertiesBeforeAfter_)
        return false;
    // recordCell keeps this step's before and takes the later after, so one undo goes back to the
    // start of the first step.
    for (const CellChange& change : next->cells_) recordCell(change.column, change.row, change.before, change.after);
    for (const RunChange& change : next->runs_) {
        auto same = std::find_if(runs_.begin(), runs_.end(),
                                 [&change](const RunChange& mine) { return mine.tonewheel == change.tonewheel; });
        if (same == runs_.end())
            runs_.push_back(change);
        else
            same->after = change.after;
    }
    if (next->recShiftBeforeAfter_) recordRecShift((*next->recShiftBeforeAfter_)[0], (*next->recShiftBeforeAfter_)[1]);
    // The joined step's Scaled texts are those of the later step, so the Rec Shift they were
    // written with comes from there too.
    recShift_ = next->recShift_;
    setText(next->text());  // "Rec Shift 10 %" after a drag from 0 to 10
    // Measured back to where the step began: the history drops it.
    setObsolete(changesNothing());
    return true;
}

}  // namespace ws
