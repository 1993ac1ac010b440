// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableFiles.h"

#include <QFileInfo>
#include <vector>

#include "measurement/Tonewheels.h"
#include "table/FieldSplitter.h"
#include "table/TextFileLines.h"

namespace ws {

// Moves level tables between text files and the LevelTable. Loading runs in two stages:
// ReadTableFile turns the whole file into rows without touching the table, then PutTableRows
// replaces the table's contents in one history step. Between the two, a caller can test the rows
// with LooksLikeLevelTable and ask with NotATableQuestionText; LoadStringGrid joins the stages
// without that test. SaveStringGrid writes the quoted lines.
TableFileRows ReadTableFile(const QString& fileName) {
    const TextLines file = ReadTextLines(fileName);
    if (!file.outcome.ok()) return {{}, QString(), file.outcome};
    if (file.lines.isEmpty()) {
        return {{}, QString(), FileOutcome::failure(QStringLiteral("The file \"%1\" holds no line; the table was not changed.")
                                                    .arg(DisplayName(fileName)))};
    }
    TableFileRows read{{}, file.lines.constFirst(), FileOutcome::success()};
    read.rows.reserve(static_cast<size_t>(file.lines.size()));
    for (const QString& line : file.lines) {
        QStringList cells = SplitFields(line);
        if (cells.size() > kTableColumns) cells.resize(kTableColumns);
        read.rows.push_back(cells);
    }
    return read;
}

bool LooksLikeLevelTable(const std::vector<QStringList>& rows) {
    // Needs 92 rows, header included; this also ensures that front() below has a row to return.
    if (rows.size() < static_cast<size_t>(kMeasuredTonewheels + 1)) return false;
    const QStringList& header = rows.front();
    // Guards the indexing below, since a short line keeps only the fields it has.
    if (header.size() < kTableColumns) return false;
    for (int c = 0; c < kTableColumns; ++c)
        if (header[c] != ColumnHeader(c)) return false;
    return true;
}

QString NotATableQuestionText(const QString& firstLine) {
    // Enough to recognise a file by, short enough for a message box.
    constexpr qsizetype kShownCharacters = 60;
    // A line of exactly 60 characters is shown whole; one of 61 is cut to 60 plus an ellipsis.
    const QString shown = firstLine.size() > kShownCharacters ? firstLine.left(kShownCharacters) + QChar(0x2026) : firstLine;
    return QStringLiteral("This file does not look like a Wheelsight table (its first line is \"%1\"). Open it anyway?")
        .arg(shown);
}

// rows must hold at least the header row, as a successful ReadTableFile guarantees.
void PutTableRows(LevelTable& table, std::vector<QStringList> rows, const QString& fileName) {
    QStringList& header = rows.front();
    // Must run before replaceRows, while the table still holds its old header: a header line of 5
    // fields takes columns 5 to 13 from it.
    for (int c = static_cast<int>(header.size()); c < kTableColumns; ++c) header.append(table.cell(c, 0));

    // The rows and the file they came from are one step: undo names the earlier file again.
    const TableStep step(table, QStringLiteral("Open Table %1").arg(QFileInfo(fileName).fileName()));
    // The levels are another generator's (or another day's): none of this run's values belong
    // beside them.
    table.beginNewRun();
    table.replaceRows(rows);
    table.setFileName(fileName);
    table.state().RescalePending = true;
    table.setCurrentRow(1);
    table.setCurrentColumn(ColLevel);
}

FileOutcome LoadStringGrid(LevelTable& table, const QString& fileName) {
    TableFileRows read = ReadTableFile(fileName);
    if (read.outcome.ok()) PutTableRows(table, std::move(read.rows), fileName);
    return read.outcome;
}

// The table is const here: its file name and unsaved state stay as they were, whatever the
// outcome.
FileOutcome SaveStringGrid(const LevelTable& table, const QString& fileName) {
    const QString quote = QStringLiteral("\"");
    const QString doubledQuote = QStringLiteral("\"\"");
    QStringList lines;
    lines.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < kTableColumns; ++c) {
            // A copy, because replace() changes the string in place. A cell holding 5" is written
            // as "5""" and a comma.
            QString text = table.cell(c, r);
            line += quote + text.replace(quote, doubledQuote) + quote + QLatin1Char(',');
        }
        lines.append(line);
    }
    return WriteTextLines(fileName, lines);
}

}  // namespace ws
