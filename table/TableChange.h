// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One step of the level table's undo history: the cells, rows and file name a command of the
// program changed, with their texts before and after. Recorded while the command runs (the table
// is already changed when the step is pushed), applied by undo and redo.
#include <QString>
#include <QStringList>
#include <QUndoCommand>
#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

#include "measurement/RunRecord.h"
#include "measurement/TableColumns.h"
#include "table/ReportDetails.h"

namespace ws {

class LevelTable;

using TableRowTexts = std::vector<std::array<QString, kTableColumns>>;

// What the table holds beside its cells: where it came from, what its report tells of the organ,
// and which tables the program remembers. A step that changes them keeps them, so undoing an Open
// Table names the earlier file, its details and the earlier remembered tables again.
struct TableProperties {
    QString fileName;                                   // read from or saved to last; empty for none
    ReportDetails details;                              // kept in a file beside the table's
    QString lastTable = QStringLiteral("(none)");       // LastTableUsed: opened at the next start
    QStringList recentTables;                           // newest first
    bool operator==(const TableProperties&) const = default;
};

class TableChange : public QUndoCommand {
public:
    // mergeKey other than -1: the step joins a directly preceding step with the same key. recShift:
    // the Rec Shift (per cent) the step's Scaled texts were written with.
    TableChange(LevelTable& table, const QString& name, int mergeKey, double recShift);

    // A cell's text changed from before to after. A cell changed twice keeps its first before.
    void recordCell(int column, int row, const QString& before, const QString& after);
    // After the step was pushed, a text that follows from it changed (a Scaled text): the step
    // keeps it as its own.
    void amendCell(int column, int row, const QString& before, const QString& after);
    // The table's rows are about to be replaced; rows are the texts before this step began.
    bool recordsRows() const { return rowsBefore_.has_value(); }
    void recordRowsBefore(TableRowTexts rows) { rowsBefore_ = std::move(rows); }
    void recordProperties(const TableProperties& before, const TableProperties& after);
    // Rec Shift (per cent) moved from before to after.
    void recordRecShift(double before, double after);
    // The document was saved under another name: where this step names the file from, it names
    // to (also as the last table).
    void renameFile(const QString& from, const QString& to);
    // The run's record of a tonewheel (0: of every tonewheel) is about to change; the first
    // history of each tonewheel the step sees is its state before.
    void recordRunBefore(const RunRecord& run, int tonewheel);
    // The step ends: the rows after it, when it replaced them, and the run's histories after it.
    void finish(const TableRowTexts& rowsNow, const RunRecord* run);

    // The texts this step had before it began, with the cells it changed put back: what the
    // table held before the step.
    TableRowTexts rowsBeforeStep(TableRowTexts rowsNow) const;

    bool changesNothing() const;
    // Bytes this step holds beyond its object: for the history's memory bench.
    size_t heldBytes() const;
    // Bytes of the run's histories this step keeps that are not in counted yet, which it adds
    // them to: a history shared by the record and several steps is counted once.
    size_t runHistoryBytes(std::unordered_set<const void*>& counted) const;

    void undo() override;
    void redo() override;
    int id() const override { return mergeKey_ != -1 ? kMergingId : -1; }
    bool mergeWith(const QUndoCommand* other) override;

private:
    struct CellChange {
        int column;
        int row;
        QString before;
        QString after;
    };
    struct RunChange {
        int tonewheel;
        RunRecord::HistoryRef before;
        RunRecord::HistoryRef after;
    };
    static constexpr int kMergingId = 1;

    void apply(bool forward);

    LevelTable& table_;
    int mergeKey_;
    double recShift_;
    bool pushed_ = false;  // the first redo, from the push, finds the table already changed
    std::vector<CellChange> cells_;
    std::optional<TableRowTexts> rowsBefore_;
    TableRowTexts rowsAfter_;
    std::optional<std::array<TableProperties, 2>> propertiesBeforeAfter_;  // before, after
    std::vector<RunChange> runs_;
    std::optional<std::array<double, 2>> recShiftBeforeAfter_;  // per cent
};

}  // namespace ws
