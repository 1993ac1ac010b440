// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/LevelTable.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/Tonewheels.h"

namespace ws {

// Keeps the table's texts and lets commands, the acquisition, graph strokes and undo change them.
// Single-cell writes meet in storeCell, which tidies the text, drops writes that change nothing,
// records old and new text when asked and tells the views. Commands work inside a step; nested
// steps count as one, and the outermost end pushes it on the undo history if it changed something.
// A stroke is recorded separately and pushed when it ends. The apply... methods change the table
// without recording, which is what undo and redo need. The current cell is separate state, and
// moves asked for during a hold wait for its release.
const std::array<Rgb, kTableColumns> HeaderColors = {
    Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(175, 238, 238), Rgb(240, 230, 140),
    Rgb(144, 238, 144), Rgb(144, 238, 144), Rgb(255, 182, 193), Rgb(240, 240, 240), Rgb(240, 240, 240),
    Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(240, 240, 240), Rgb(240, 240, 240),
};

const std::array<Rgb, kTableColumns> ColumnTextColors = {
    Rgb(0, 0, 0),   Rgb(0, 0, 0),   Rgb(0, 0, 0), Rgb(0, 0, 128), Rgb(255, 69, 0), Rgb(0, 100, 0), Rgb(0, 100, 0),
    Rgb(128, 0, 128), Rgb(0, 0, 128), Rgb(0, 0, 128), Rgb(0, 0, 128), Rgb(0, 0, 128), Rgb(0, 0, 128), Rgb(0, 0, 128),
};

namespace {

bool endsCellText(QChar c) {
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:  // next line
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
        return true;
    default:
        return false;
    }
}

// U+2028 and U+2029 are separators by Unicode category, not control characters, so the second test
// is needed: without it OneLineCellText would return a text holding only those uncut.
bool isControl(QChar c) { return c.category() == QChar::Other_Control || endsCellText(c); }

}  // namespace

QString OneLineCellText(const QString& text) {
    // Cells are written every tick; most texts hold no control character and are kept as they are.
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString kept;
    for (const QChar c : text) {
        // Must come before the control test: a tab is a control character too, and merely leaving
        // it out would join "12", tab, "7" to "127" instead of cutting it to "12".
        if (endsCellText(c)) break;
        if (!isControl(c)) kept += c;
    }
    return kept;
}

namespace {
const char* const kHeaders[kTableColumns] = {"TG #", "Strip #", "Note", "Factory", "Ref", "Level", "Scaled",
                                             "Distort", "k2", "k3", "k4", "k5", "k6", "k7"};
}  // namespace

QString ColumnHeader(int column) {
    return column >= 0 && column < kTableColumns ? QString::fromLatin1(kHeaders[column]) : QString();
}

namespace {

// Why a fixed column takes no typed text, naming every command that does change it.
QString ReadOnlyColumnText(int column) {
    const QString changes = column == ColRef
                                ? QStringLiteral("Copy Levels to Reference, by importing a reference column, by "
                                                 "Reset to Default or by opening a table")
                                : QStringLiteral("Reset to Default or by opening a table");
    return QStringLiteral("The %1 column is read-only: it changes by %2.").arg(ColumnHeader(column), changes);
}

}  // namespace

// All rows start with empty texts, row 0 included; the headers appear once resetToDefault or a
// table load writes them.
LevelTable::LevelTable(MeasurementState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state), cells_(kDesignedTableRows) {
    // QUndoStack accepts a limit only while it is empty, so this has to precede the first step.
    history_.setUndoLimit(kHistoryLimit);
    connect(&history_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

int LevelTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int LevelTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTableColumns; }

QString LevelTable::cell(int column, int row) const {
    if (column < 0 || column >= kTableColumns || row < 0 || row >= rowCount()) return QString();
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Returns true only if the stored text differs afterwards. Callers use that to record nothing for
// a cell outside the grid or an unchanged text.
bool LevelTable::storeCell(int column, int row, const QString& text, bool record) {
    if (column < 0 || column >= kTableColumns || row < 0 || row >= rowCount()) return false;
    QString& target = cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    const QString line = OneLineCellText(text);
    // Compares the tidied text, so writing "0" over "0" makes no step, sends no signal and leaves
    // the table unmodified.
    if (target == line) return false;
    if (record && openStep_ == nullptr) {
        // A change made outside any command is a step of its own.
        TableStep step(*this, QStringLiteral("Change %1 of tonewheel %2").arg(ColumnHeader(column)).arg(row));
        // The temporary step has set openStep_, so this second call passes the branch above; the
        // step closes when the block is left.
        return storeCell(column, row, text, true);
    }
    // target refers to the cell itself: recorded after the assignment, the old text would already
    // be the new one.
    if (record) openStep_->recordCell(column, row, target, line);
    target = line;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void LevelTable::setCell(int column, int row, const QString& text) { storeCell(column, row, text, true); }

// The text goes to the first of these that exists: the open step, the open stroke, the step the
// history stands at. With none of them it is stored unrecorded.
void LevelTable::setDerivedCell(int column, int row, const QString& text) {
    if (openStep_ != nullptr) {
        storeCell(column, row, text, true);
        return;
    }
    // Copied now because storeCell overwrites it. The new text is read back from the cell below,
    // since storing may have cut it.
    const QString before = cell(column, row);
    if (stroke_) {
        // The stroke is the newest change: it keeps what follows from it.
        if (storeCell(column, row, text)) stroke_->recordCell(column, row, before, cell(column, row));
        return;
    }
    // The write comes first in the condition, so it happens even at index 0, where no applied step
    // could keep it.
    if (!storeCell(column, row, text) || history_.index() == 0) return;
    // Outside a step the text follows from the step the table stands at (a typed level, a
    // stroke, Rec Shift moved since): that step keeps it, so undo puts back the table exactly as
    // it was, and rows the step never touched keep their Scaled texts.
    auto* standing = static_cast<TableChange*>(const_cast<QUndoCommand*>(history_.command(history_.index() - 1)));
    standing->amendCell(column, row, before, cell(column, row));
}

void LevelTable::keepRunRecord(RunRecord& run) {
    run_ = &run;
    // Lets the step or stroke being recorded note a tonewheel's measurement before it changes;
    // with neither open, nothing is noted.
    run.WillChange = [this](int tonewheel) {
        if (TableChange* step = recordingStep()) step->recordRunBefore(*run_, tonewheel);
    };
}

void LevelTable::beginStep(const QString& name, int mergeKey) {
    // An inner step only raises the depth, so the outermost call's name and merge key count. Two
    // begins and two ends run the depth 1, 2, 1, 0, and only the last end pushes.
    if (stepDepth_++ > 0) return;
    if (stroke_ && mergeKey >= 0) {
        // Kept apart, a measurement of a stroked tonewheel would be undone after the stroke and
        // put back the stroke's level before the stroke is undone.
        openStep_ = std::move(stroke_);
        // While the stroke serves as the open step, stroke_ is null: strokeOpen() is false and
        // setStrokeCell does nothing until endStep hands it back.
        stepInStroke_ = true;
        return;
    }
    // A command is a step after the stroke, never one inside it or before it.
    endStroke();
    openStep_ = std::make_unique<TableChange>(*this, name, mergeKey, recShift_);
}

void LevelTable::endStep() {
    // An end without a begin is ignored, so the depth never drops below 0.
    if (stepDepth_ == 0 || --stepDepth_ > 0) return;
    if (stepInStroke_) {
        stepInStroke_ = false;
        // Handed back rather than pushed: the stroke goes on, and later ticks can join it.
        stroke_ = std::move(openStep_);
        return;
    }
    pushStep(std::move(openStep_));
}

// The step arrives by value, so openStep_ or stroke_ is already null when push() calls the
// command's redo().
void LevelTable::pushStep(std::unique_ptr<TableChange> step) {
    step->finish(cells_, run_);
    // The history owns the step after release(); an empty one is deleted here, which also spares
    // the steps waiting for redo, as any push discards them.
    if (!step->changesNothing()) history_.push(step.release());
}

void LevelTable::beginStroke(const QString& name) {
    if (!stroke_) stroke_ = std::make_unique<TableChange>(*this, name, -1, recShift_);
}

void LevelTable::setStrokeCell(int column, int row, const QString& text) {
    if (!stroke_) return;
    const QString before = cell(column, row);
    // Stored without recording, so that the change goes to the stroke and not into a step that
    // happens to be open.
    if (!storeCell(column, row, text)) return;
    stroke_->recordCell(column, row, before, cell(column, row));
    if (column == ColLevel) detachMeasurement(row);
}

// Both callers have a step or a stroke open, so what is forgotten can be recorded and undone along
// with the new level.
void LevelTable::detachMeasurement(int row) {
    if (run_ == nullptr || !run_->historyRef(row)) return;
    run_->forget(row);
    emit runRecordChanged();
}

void LevelTable::endStroke() {
    if (!stroke_) return;
    // The Scaled texts drawn follow Level again once the stroke is over.
    state_.RescalePending = true;
    pushStep(std::move(stroke_));
}

void LevelTable::setRecShift(double percent) {
    if (percent == recShift_) return;
    const TableStep step(*this, QStringLiteral("Rec Shift %1 %").arg(percent), kRecShiftMergeKey);
    // Recorded before recShift_ takes the new value, and inside the step that also holds the
    // rescaled texts: with Level 20, a move from 0 to 10 turns Scaled from 20 to 22, and one undo
    // takes back both.
    openStep_->recordRecShift(recShift_, percent);
    recShift_ = percent;
    RescaleLevels(*this, recShift_);
    state_.GraphRedrawPending = true;
    emit recShiftChanged(percent);
}

// No rescaling here: a history move puts the Scaled texts back itself, and afterHistoryMove asks
// for a rescale if they no longer fit.
void LevelTable::applyRecShift(double percent) {
    if (percent == recShift_) return;
    recShift_ = percent;
    emit recShiftChanged(percent);
}

void LevelTable::setModified(bool modified) {
    if (modified)
        history_.resetClean();
    else
        history_.setClean();
}

void LevelTable::setFileName(const QString& fileName) {
    TableProperties properties = properties_;
    properties.fileName = fileName;
    setProperties(properties);
}

void LevelTable::renameDocument(const QString& fileName) {
    const QString from = properties_.fileName;
    if (fileName == from) return;
    // Goes through count() and not index(), so undone steps waiting for redo are renamed too.
    for (int i = 0; i < history_.count(); ++i)
        static_cast<TableChange*>(const_cast<QUndoCommand*>(history_.command(i)))->renameFile(from, fileName);
    if (openStep_) openStep_->renameFile(from, fileName);
    if (stroke_) stroke_->renameFile(from, fileName);
    TableProperties properties = properties_;
    properties.fileName = fileName;
    // Bypasses setProperties, which would record the new name in an open step.
    applyProperties(properties);
}

void LevelTable::setReportDetails(const ReportDetails& details) {
    if (details == properties_.details) return;
    const TableStep step(*this, QStringLiteral("Edit Report Details"));
    TableProperties properties = properties_;
    properties.details = details;
    setProperties(properties);
}

void LevelTable::setProperties(const TableProperties& properties) {
    if (properties == properties_) return;
    // Without an open step the properties still change, but undo knows nothing of it.
    if (openStep_ != nullptr) openStep_->recordProperties(properties_, properties);
    applyProperties(properties);
}

void LevelTable::applyProperties(const TableProperties& properties) {
    // Compared before properties_ is overwritten; afterwards the names would always be equal.
    const bool renamed = properties.fileName != properties_.fileName;
    properties_ = properties;
    if (renamed) emit fileNameChanged(properties_.fileName);
    emit propertiesChanged();
}

void LevelTable::applyRun(int tonewheel, RunRecord::HistoryRef history) {
    if (run_ != nullptr) run_->setHistoryRef(tonewheel, std::move(history));
}

void LevelTable::afterHistoryMove(double recShift) {
    // The Scaled cells put back were scaled by the Rec Shift of their time: kept as they were
    // unless Rec Shift has moved since, then they follow the Level cells and today's Rec Shift.
    if (recShift != recShift_) state_.RescalePending = true;
    state_.GraphRedrawPending = true;
    if (run_ != nullptr) emit runRecordChanged();
}

void LevelTable::undo() {
    endStroke();
    if (openStep_ == nullptr) history_.undo();
}

void LevelTable::redo() {
    // If the stroke changed anything, pushing it discards the undone steps, and the redo below
    // finds nothing to do.
    endStroke();
    if (openStep_ == nullptr) history_.redo();
}

// Called after the step is opened, so that the emptied record can come back with undo.
void LevelTable::beginNewRun() {
    if (run_ == nullptr) return;
    run_->clear();
    emit runRecordChanged();
}

void LevelTable::replaceRows(const std::vector<QStringList>& rows) {
    // An empty list still gives one row of empty texts, since row 0 must exist.
    TableRowTexts texts(std::max<size_t>(rows.size(), 1));
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kTableColumns && c < rows[r].size(); ++c)
            texts[r][static_cast<size_t>(c)] = OneLineCellText(rows[r][c]);
    TableStep step(*this, QStringLiteral("Open Table"));
    // Taken before applyRows overwrites the cells and only once per step, so a second replacement
    // inside the same step does not replace the state undo returns to.
    if (!openStep_->recordsRows()) openStep_->recordRowsBefore(openStep_->rowsBeforeStep(cells_));
    applyRows(texts);
}

void LevelTable::applyRows(const TableRowTexts& rows) {
    beginResetModel();
    cells_ = rows;
    // The current cell stays where it was if that row still exists, as a grid does when it shrinks.
    const int previousRow = currentRow_;
    // From row 96, a load of 50 rows moves to row 49; with row 0 alone there is no current row,
    // -1. The next line leaves -1 again once data rows exist.
    if (currentRow_ >= rowCount()) currentRow_ = rowCount() > 1 ? rowCount() - 1 : -1;
    if (currentRow_ < 1 && rowCount() > 1) currentRow_ = 1;
    endResetModel();
    // A forced move is a move like any other: the selected tonewheel follows the current row.
    if (currentRow_ != previousRow && currentRow_ >= 1) {
        StringGridLevelsSelectCell(currentColumn_, currentRow_);
        StringGridLevelsClick();
    }
    // Sent even if the cell did not move, because a model reset makes a view lose its own current
    // index.
    emit currentCellChanged(currentColumn_, currentRow_);
}

void LevelTable::StringGridLevelsSelectCell(int /*column*/, int row) {
    state_.SelectedTonewheel = row;
    state_.GraphRedrawPending = true;
}

void LevelTable::StringGridLevelsClick() { state_.GraphRedrawPending = true; }

void LevelTable::moveCurrentCell(int column, int row) {
    // The state learns the tonewheel before the signal goes out, so receivers find state and
    // current cell in agreement.
    StringGridLevelsSelectCell(column, row);
    currentColumn_ = column;
    currentRow_ = row;
    emit currentCellChanged(column, row);
    StringGridLevelsClick();
}

bool LevelTable::selectCell(int column, int row) {
    // isSelectable knows no row count, so the lower edge of the grid is checked separately.
    if (!isSelectable(column, row) || row >= rowCount()) return false;
    // The user's choice is the newest move: a hold that ends before the next tick leaves it.
    if (heldMove_) heldMove_ = std::pair{column, row};
    if (column == currentColumn_ && row == currentRow_) return true;
    moveCurrentCell(column, row);
    return true;
}

void LevelTable::setCurrentRow(int row) {
    if (row < 1 || row >= rowCount()) return;
    if (heldMove_) {
        // Only the row waits here and only the column in setCurrentColumn, so they combine: held
        // at column 5, row 3, a move to row 4 and one to column 7 end at column 7, row 4.
        heldMove_->second = row;
        return;
    }
    if (row == currentRow_) return;
    moveCurrentCell(currentColumn_, row);
}

void LevelTable::setCurrentColumn(int column) {
    // Row 1 merely satisfies the row test; the column is what is checked.
    if (!isSelectable(column, 1)) return;
    if (heldMove_) {
        heldMove_->first = column;
        return;
    }
    if (column == currentColumn_ || currentRow_ < 1) return;
    moveCurrentCell(column, currentRow_);
}

void LevelTable::holdCurrentCell(bool held) {
    // A repeated hold must not overwrite the waiting move, and a release without a hold has
    // nothing to read.
    if (held == heldMove_.has_value()) return;
    if (held) {
        // Starts from the current cell, so a hold during which nothing moved ends without a move.
        heldMove_ = std::pair{currentColumn_, currentRow_};
        return;
    }
    const auto [column, row] = *heldMove_;
    // Released before moving, so that a receiver of currentCellChanged that moves the cell again
    // is not held back.
    heldMove_.reset();
    // The table may have shrunk during the hold, which leaves the waiting row outside it.
    if (row < 1 || row >= rowCount() || (column == currentColumn_ && row == currentRow_)) return;
    moveCurrentCell(column, row);
}

void LevelTable::resetToDefault() {
    TableStep step(*this, QStringLiteral("Reset to Default"));
    beginNewRun();
    // Starts from a copy, so the remembered tables survive; only the file name and the details are
    // emptied.
    TableProperties untitled = properties_;
    untitled.fileName.clear();
    untitled.details = {};
    setProperties(untitled);
    for (int c = 0; c < kTableColumns; ++c) setCell(c, 0, ColumnHeader(c));
    const QString zero = QStringLiteral("0");
    // Bounded by the table and by the tonewheel data; rows beyond kTonewheelCount keep their
    // texts.
    for (int r = 1; r <= lastDataRow() && r <= kTonewheelCount; ++r) {
        setCell(ColTonewheel, r, QString::number(r));
        setCell(ColStrip, r, QString::number(SolderStrip[static_cast<size_t>(r)]));
        setCell(ColNote, r, NoteName(r));
        setCell(ColFactory, r, FormatFloat(u"##.#", FactoryLevel[static_cast<size_t>(r)]));
        for (int c = ColRef; c < kTableColumns; ++c) setCell(c, r, zero);
    }
    state_.RescalePending = true;
}

void LevelTable::clearLevels() {
    TableStep step(*this, QStringLiteral("Clear Levels"));
    beginNewRun();
    const QString zero = QStringLiteral("0");
    // Scaled is not written here: it follows the zeroed levels through RescalePending.
    for (int r = 1; r <= lastDataRow(); ++r) {
        setCell(ColLevel, r, zero);
        setCell(ColDistort, r, zero);
    }
    state_.RescalePending = true;
}

void LevelTable::copyLevelsToReference() {
    TableStep step(*this, QStringLiteral("Copy Levels to Reference"));
    // Takes Scaled and not Level, so Rec Shift is included: Level 20 at Rec Shift 10 gives the
    // reference 22.
    for (int r = 1; r <= lastDataRow(); ++r) setCell(ColRef, r, cell(ColScaled, r));
    state_.RescalePending = true;
}

QVariant LevelTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return cell(index.column(), index.row());
}

bool LevelTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !isSelectable(index.column(), index.row())) return false;
    const int column = index.column();
    const int row = index.row();
    if (!isEditable(column, row)) {
        emit cellRefused(ReadOnlyColumnText(column));
        return false;
    }
    // Tidied before the check, so that the number tested is the text that will be stored.
    const QString text = OneLineCellText(value.toString());
    if (!text.trimmed().isEmpty() && !numberFormat().parse(text)) {
        emit cellRefused(QStringLiteral("\"%1\" is not a number. The %2 of tonewheel %3 stays \"%4\".")
                             .arg(text, ColumnHeader(column))
                             .arg(row)
                             .arg(cell(column, row)));
        return false;
    }
    TableStep step(*this, QStringLiteral("Type %1 of tonewheel %2").arg(ColumnHeader(column)).arg(row));
    const QString before = cell(column, row);
    setCell(column, row, text);
    // Retyping the same level keeps the measurement; the comparison uses the stored text, after
    // setCell has tidied it.
    if (column == ColLevel && cell(column, row) != before) detachMeasurement(row);
    return true;
}

Qt::ItemFlags LevelTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (!isSelectable(index.column(), index.row())) return Qt::ItemIsEnabled;
    if (!isEditable(index.column(), index.row())) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace ws
