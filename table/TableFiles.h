// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Table files (.vra): one line per table row from the header row down, every cell quoted.
#include <QString>
#include <QStringList>
#include <vector>

#include "table/FileOutcome.h"
#include "table/LevelTable.h"

namespace ws {

// A table file's rows as read, before they reach the table: the fields of each line, at most 14.
struct TableFileRows {
    std::vector<QStringList> rows;
    QString firstLine;  // as the file holds it
    FileOutcome outcome;
};

// Reads and checks a table file completely; a file that cannot be read or holds no line gives a
// failure and no rows.
TableFileRows ReadTableFile(const QString& fileName);

// Whether rows are shaped like a level table: the first row is the header row ("TG #" to "k7")
// and there are at least 92 rows (the header and the 91 measured tonewheels).
bool LooksLikeLevelTable(const std::vector<QStringList>& rows);

// The question before a file that does not look like a level table is opened: names its first
// line, shortened when it is long.
QString NotATableQuestionText(const QString& firstLine);

// Puts rows read by ReadTableFile from fileName into the table as LoadStringGrid describes.
void PutTableRows(LevelTable& table, std::vector<QStringList> rows, const QString& fileName);

// Reads a table file into the table. The file is read and checked completely first: a file that
// cannot be read or holds no line changes nothing. Otherwise the table gets one row per line;
// field c of line i fills column c of row i (fields after the 14th are ignored), a column the
// line lacks stays empty, except in the header row, which then keeps its old text. Raises
// RescalePending and moves the current cell to row 1, then to column 5, running the selection
// events. One step of the table's history ("Open Table organ.vra") that also makes fileName the
// table's file name, so undo puts back the earlier table and its name.
FileOutcome LoadStringGrid(LevelTable& table, const QString& fileName);

// Writes every row as a line of 14 quoted cells, each followed by a comma, with double quotes
// doubled, lines ending in CR LF. A failed write leaves an existing file as it was.
FileOutcome SaveStringGrid(const LevelTable& table, const QString& fileName);

}  // namespace ws
