// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One step of the level table's undo history: the cells, rows and file name a command of the
// program changed, with their texts before and after. Recorded while the command runs (the table
// is already changed when the step is pushed), applied by undo and redo.
#include <QString>
#include <QUndoCommand>
#include <array>
#include <optional>
#include <vector>

namespace ws {

class LevelTable;

inline constexpr int kTableChangeColumns = 14;
using TableRowTexts = std::vector<std::array<QString, kTableChangeColumns>>;

class TableChange : public QUndoCommand {
public:
    // mergeKey >= 0: the step joins a directly preceding step with the same key.
    TableChange(LevelTable& table, const QString& name, int mergeKey);

    // A cell's text changed from before to after. A cell changed twice keeps its first before.
    void recordCell(int column, int row, const QString& before, const QString& after);
    // The table's rows are about to be replaced; rows are the texts before this step began.
    bool recordsRows() const { return rowsBefore_.has_value(); }
    void recordRowsBefore(TableRowTexts rows) { rowsBefore_ = std::move(rows); }
    void recordFileName(const QString& before, const QString& after);
    // The step ends: the rows after it, when it replaced them.
    void finish(const TableRowTexts& rowsNow);

    // The texts this step had before it began, with the cells it changed put back: what the
    // table held before the step.
    TableRowTexts rowsBeforeStep(TableRowTexts rowsNow) const;

    bool changesNothing() const;
    // Bytes this step holds beyond its object: for the history's memory bench.
    size_t heldBytes() const;

    void undo() override;
    void redo() override;
    int id() const override { return mergeKey_ >= 0 ? kMergingId : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    struct CellChange {
        int column;
        int row;
        QString before;
        QString after;
    };
    static constexpr int kMergingId = 1;

    void apply(bool forward);

    LevelTable& table_;
    int mergeKey_;
    bool pushed_ = false;  // the first redo, from the push, finds the table already changed
    std::vector<CellChange> cells_;
    std::optional<TableRowTexts> rowsBefore_;
    TableRowTexts rowsAfter_;
    std::optional<std::array<QString, 2>> fileNames_;  // before, after
};

}  // namespace ws
