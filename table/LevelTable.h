// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level table: the program's one store of per-tonewheel values, every value a text cell.
// Row 0 holds the headers, row r belongs to tonewheel r; columns 0 to 4 and row 0 are fixed
// (only the program's actions change them), columns 5 to 13 of rows 1 and up are edited as typed.
// Every cell of a data row can be current, so a user can reach and read the fixed ones too.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/Rgb.h"
#include "measurement/LevelCells.h"
#include "measurement/MeasurementState.h"
#include "measurement/TableColumns.h"
#include "table/TableChange.h"

namespace ws {

inline constexpr int kDesignedTableRows = 97;
inline constexpr int kFirstEditableColumn = ColLevel;

// The texts of the header row as the program writes them ("TG #", "Level", ...).
QString ColumnHeader(int column);

// The merge key of the steps that move Rec Shift: a drag of the slider is one step.
inline constexpr int kRecShiftMergeKey = -2;

// The history holds at most this many steps; the oldest are dropped.
inline constexpr int kHistoryLimit = 1000;

// Background of each column's header cell (also the printout's header row).
extern const std::array<Rgb, kTableColumns> HeaderColors;
// Text colour of each column's data cells (the grid uses it for columns 0 to 4, the printout
// for all).
extern const std::array<Rgb, kTableColumns> ColumnTextColors;

// What a cell keeps of a text it is given: one line. The text is cut at its first line break
// (CR, LF, vertical tab, form feed, the Unicode line and paragraph separators) or tab (a
// spreadsheet's cell separator), and other control characters are left out. A line break
// saved inside a quoted field would split the row when the file is read back.
QString OneLineCellText(const QString& text);

class LevelTable : public QAbstractTableModel, public LevelCells {
    Q_OBJECT
public:
    // The state receives SelectedTonewheel and the request flags; owned by the measuring session.
    explicit LevelTable(MeasurementState& state, QObject* parent = nullptr);

    // The run's record of measurements travels with the history: every step keeps what it changed
    // of it, and undo and redo put that back with the cells. run outlives the table's history.
    void keepRunRecord(RunRecord& run);

    // Grid size. rowCount() is 97 as designed; only a table load changes it.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

    // Cell texts, stored as OneLineCellText makes them. Outside the grid a read gives "" and a
    // write does nothing. A write that changes a cell is a step of the history (its own one,
    // "Change Ref of tonewheel 3", when no step is open) and makes the table modified.
    QString cell(int column, int row) const override;
    void setCell(int column, int row, const QString& text) override;
    // The same without making the table modified: the text follows from other cells. Outside a
    // step it is no step of its own but belongs to the step the history stands at; inside one,
    // undo puts it back with the rest.
    void setDerivedCell(int column, int row, const QString& text) override;

    // A step of the acquisition (mergeKey >= 0, a measured tonewheel) that begins while a graph
    // stroke is open joins the stroke: undone, the table goes back to what it was before the
    // press. Any other step ends the stroke first, as its own step before it.
    void beginStep(const QString& name, int mergeKey = -1) override;
    void endStep() override;
    // Every change of the table, and the unsaved state as its clean state. Owned by the table;
    // the windows build their Undo and Redo items from it.
    QUndoStack& history() { return history_; }
    // Undo or redo one step of the history. The Scaled texts come back as the step left them; only
    // when Rec Shift has changed since are they recomputed from the Level column. An open graph
    // stroke is ended first, so it is the step undone. Nothing happens while a command's step is
    // open: the step would record texts that the history just changed under it.
    void undo();
    void redo();

    // A graph stroke: its changes reach the cells at once but are kept apart from the steps the
    // acquisition ticks record meanwhile, and become one step of their own when the stroke ends
    // (the button released, the window deactivated, a message box about to open). A stroke begun
    // while one is open carries it on.
    void beginStroke(const QString& name);
    void setStrokeCell(int column, int row, const QString& text);
    void endStroke();
    bool strokeOpen() const { return stroke_ != nullptr; }

    // Rec Shift, per cent (-50 to 50): Scaled = Level x (100 + Rec Shift) / 100. Another value is
    // a step ("Rec Shift 10 %"; a slider's drag joins into one) that rescales the Scaled column at
    // once and makes the table modified: the Scaled texts are part of the table's file.
    double recShift() const { return recShift_; }
    void setRecShift(double percent);
    int gridRowCount() const override { return rowCount(); }

    // Replaces every row (row 0 included) at once; each row's texts fill its columns from 0,
    // the rest stay empty. At least one row remains. A step ("Open Table" when none is open)
    // that makes the table modified. Used by table
    // loads, which check a file completely before calling this. The current cell keeps its row
    // while that row exists; otherwise it moves to the nearest data row and runs the selection
    // events.
    void replaceRows(const std::vector<QStringList>& rows);

    // The current cell. It always lies in a data row (1 and up), in any column; -1 for the row
    // while the table has no data row. Starts at column 5, row 1.
    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    // Moving to where the cell already is does nothing; any other allowed move runs the
    // selection and click events exactly as a user's selection does.
    void setCurrentRow(int row) override;
    void setCurrentColumn(int column) override;
    // While the user works in the grid (a cell's editor open, a key or click just now), the moves
    // that measuring makes (setCurrentRow, setCurrentColumn) wait: the cell the user chose stays
    // current and its editor open. Released, the current cell goes where the last move would have
    // put it, the user's own selections included.
    void holdCurrentCell(bool held);
    // A user's selection of a cell (mouse or key); the header row is refused. Under a hold it
    // moves at once.
    bool selectCell(int column, int row);
    // A mouse click in the grid: asks for a graph redraw.
    void StringGridLevelsClick();
    // Every cell of a data row can become current; only those of columns 5 to 13 take text.
    static bool isSelectable(int column, int row) { return column >= 0 && column < kTableColumns && row >= 1; }
    static bool isEditable(int column, int row) { return isSelectable(column, row) && column >= kFirstEditableColumn; }

    // Whole-table actions; each raises RescalePending. Reset to Default and Clear Levels begin a
    // new run: the run's record is emptied in the same step. Reset to Default leaves the table
    // untitled and without report details (it comes from no file), so that a save asks for a name.
    void resetToDefault();
    void clearLevels();
    void copyLevelsToReference();
    // Empties the run's record inside the open step: what the table holds now came from no
    // measurement of this run (a file replaced the levels).
    void beginNewRun();

    // Rows 1 to rowCount() - 1.
    int lastDataRow() const { return rowCount() - 1; }

    MeasurementState& state() { return state_; }

    // Whether the table holds changes that were not saved: the history is away from the step at
    // which the table was last saved or read. setModified(false) marks the current step as
    // saved; setModified(true) forgets which step that was, so only a save clears it again.
    bool isModified() const { return !history_.isClean(); }
    void setModified(bool modified);

    // The file the table was last read from or saved to; empty for none. Part of a step when
    // changed inside one, so undoing an Open Table names the earlier file again.
    QString fileName() const { return properties_.fileName; }
    void setFileName(const QString& fileName);
    // The document is saved under another name (Save As): every step of the history that names
    // the current file names the new one, so that undo and redo never bring back a name the user
    // saved away from. No step of its own.
    void renameDocument(const QString& fileName);
    // The report's details of the organ: a step of their own ("Edit Report Details").
    const ReportDetails& reportDetails() const { return properties_.details; }
    void setReportDetails(const ReportDetails& details);
    // The file name, the details and the tables the program remembers; changed inside a step,
    // part of it.
    const TableProperties& properties() const { return properties_; }
    void setProperties(const TableProperties& properties);

    // QAbstractTableModel: display and edit roles are the cell texts. A text typed into a cell is
    // a step of its own. Fixed cells are read-only: a text typed into one of a data row is
    // refused (cellRefused names what does change that column) and changes nothing. Every
    // editable cell holds a number: any other text (but an empty one) is refused the same way. A Level typed
    // over a measured tonewheel detaches what the run measured of it (RunRecord::forget), as a
    // level drawn in the graph does.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The current cell moved (the view follows it and repaints the whole grid).
    void currentCellChanged(int column, int row);
    void modifiedChanged(bool modified);
    void fileNameChanged(const QString& fileName);
    // The remembered tables (last, recent) changed, by a command or by undo and redo.
    void propertiesChanged();
    // A command emptied the run's record, or undo or redo put a part of it back.
    void runRecordChanged();
    // Rec Shift changed, by a command, undo or redo (the slider follows).
    void recShiftChanged(double percent);
    // A text typed into a cell was refused; text says why.
    void cellRefused(const QString& text);

private:
    friend class TableChange;
    // Used by the history's steps: change the table without recording a step.
    void applyCell(int column, int row, const QString& text) { storeCell(column, row, text); }
    void applyRows(const TableRowTexts& rows);
    void applyProperties(const TableProperties& properties);
    void applyRun(int tonewheel, RunRecord::HistoryRef history);
    void applyRecShift(double percent);
    // The step a change is recorded into: the open step, else an open stroke; null for none.
    TableChange* recordingStep() const { return openStep_ ? openStep_.get() : stroke_.get(); }
    // A hand-written Level of tonewheel row: what the run measured of it no longer holds.
    void detachMeasurement(int row);
    // recShift: the Rec Shift of the step just moved over.
    void afterHistoryMove(double recShift);
    void pushStep(std::unique_ptr<TableChange> step);

    void StringGridLevelsSelectCell(int column, int row);
    void moveCurrentCell(int column, int row);
    // True when the cell's text changed. record: the open step (or a step of its own) keeps it.
    bool storeCell(int column, int row, const QString& text, bool record = false);

    MeasurementState& state_;
    TableRowTexts cells_;
    int currentRow_ = 1;
    int currentColumn_ = ColLevel;
    TableProperties properties_;
    double recShift_ = 0.0;
    RunRecord* run_ = nullptr;
    QUndoStack history_;
    std::unique_ptr<TableChange> openStep_;  // the step being recorded, null outside one
    int stepDepth_ = 0;
    std::unique_ptr<TableChange> stroke_;     // the graph stroke being recorded, null outside one
    std::optional<std::pair<int, int>> heldMove_;  // column, row: where the held current cell goes
    bool stepInStroke_ = false;               // the open step is the stroke, a tick joined it
};

}  // namespace ws
