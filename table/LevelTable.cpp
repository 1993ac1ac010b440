#include "table/LevelTable.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "measurement/Tonewheels.h"

namespace ws {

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

bool isControl(QChar c) { return c.category() == QChar::Other_Control || endsCellText(c); }

}  // namespace

QString OneLineCellText(const QString& text) {
    // Cells are written every tick; most texts hold no control character and are kept as they are.
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString kept;
    for (const QChar c : text) {
        if (endsCellText(c)) break;
        if (!isControl(c)) kept += c;
    }
    return kept;
}

LevelTable::LevelTable(MeasurementState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state), cells_(kDesignedTableRows) {}

int LevelTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int LevelTable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTableColumns; }

QString LevelTable::cell(int column, int row) const {
    if (column < 0 || column >= kTableColumns || row < 0 || row >= rowCount()) return QString();
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

bool LevelTable::storeCell(int column, int row, const QString& text) {
    if (column < 0 || column >= kTableColumns || row < 0 || row >= rowCount()) return false;
    QString& target = cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
    const QString line = OneLineCellText(text);
    if (target == line) return false;
    target = line;
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void LevelTable::setCell(int column, int row, const QString& text) {
    if (storeCell(column, row, text)) setModified(true);
}

void LevelTable::setDerivedCell(int column, int row, const QString& text) { storeCell(column, row, text); }

void LevelTable::setModified(bool modified) {
    if (modified == modified_) return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

void LevelTable::replaceRows(const std::vector<QStringList>& rows) {
    beginResetModel();
    cells_.assign(std::max<size_t>(rows.size(), 1), {});
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < kTableColumns && c < rows[r].size(); ++c)
            cells_[r][static_cast<size_t>(c)] = OneLineCellText(rows[r][c]);
    // The current cell stays where it was if that row still exists, as a grid does when it shrinks.
    const int previousRow = currentRow_;
    if (currentRow_ >= rowCount()) currentRow_ = rowCount() > 1 ? rowCount() - 1 : -1;
    if (currentRow_ < 1 && rowCount() > 1) currentRow_ = 1;
    endResetModel();
    setModified(true);
    // A forced move is a move like any other: the selected tonewheel follows the current row.
    if (currentRow_ != previousRow && currentRow_ >= 1) {
        StringGridLevelsSelectCell(currentColumn_, currentRow_);
        StringGridLevelsClick();
    }
    emit currentCellChanged(currentColumn_, currentRow_);
}

void LevelTable::StringGridLevelsSelectCell(int /*column*/, int row) {
    state_.SelectedTonewheel = row;
    state_.GraphRedrawPending = true;
}

void LevelTable::StringGridLevelsClick() { state_.GraphRedrawPending = true; }

void LevelTable::moveCurrentCell(int column, int row) {
    StringGridLevelsSelectCell(column, row);
    currentColumn_ = column;
    currentRow_ = row;
    emit currentCellChanged(column, row);
    StringGridLevelsClick();
}

bool LevelTable::selectCell(int column, int row) {
    if (!isSelectable(column, row) || row >= rowCount()) return false;
    if (column == currentColumn_ && row == currentRow_) return true;
    moveCurrentCell(column, row);
    return true;
}

void LevelTable::setCurrentRow(int row) {
    if (row == currentRow_ || row < 1 || row >= rowCount()) return;
    moveCurrentCell(currentColumn_, row);
}

void LevelTable::setCurrentColumn(int column) {
    if (column == currentColumn_ || !isSelectable(column, 1) || currentRow_ < 1) return;
    moveCurrentCell(column, currentRow_);
}

void LevelTable::resetToDefault() {
    static const char* const headers[kTableColumns] = {"TG #", "Strip #", "Note", "Factory", "Ref",
                                                       "Level", "Scaled", "Distort", "k2", "k3",
                                                       "k4", "k5", "k6", "k7"};
    for (int c = 0; c < kTableColumns; ++c) setCell(c, 0, QString::fromLatin1(headers[c]));
    const QString zero = QStringLiteral("0");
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
    const QString zero = QStringLiteral("0");
    for (int r = 1; r <= lastDataRow(); ++r) {
        setCell(ColLevel, r, zero);
        setCell(ColDistort, r, zero);
    }
    state_.RescalePending = true;
}

void LevelTable::copyLevelsToReference() {
    for (int r = 1; r <= lastDataRow(); ++r) setCell(ColRef, r, cell(ColScaled, r));
    state_.RescalePending = true;
}

QVariant LevelTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    return cell(index.column(), index.row());
}

bool LevelTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !isSelectable(index.column(), index.row())) return false;
    setCell(index.column(), index.row(), value.toString());
    return true;
}

Qt::ItemFlags LevelTable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (!isSelectable(index.column(), index.row())) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace ws
