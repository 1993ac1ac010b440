// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Filling and exporting single columns of the table: the generator table files of the organ
// module (.vrg) and plain text files of one level per line.
#include <QString>

#include "table/FileOutcome.h"
#include "table/LevelTable.h"

namespace ws {

// The least number of lines a level column file must have (one per measured tonewheel).
inline constexpr int kLevelColumnMinimumLines = 91;
// The generator file's fields 3 to 6 hold the 1955, 1961, 1972 and recapped cap sets.
inline constexpr int kFirstCapSetField = 3;

// Reads field `field` (counted from 0; 3 to 6 hold the four cap sets) of every data line of a
// generator table file into the Level column: line k fills row k, line 0 is a header and lines
// beyond the table's last row are ignored. The text is stored as it stands; a line without
// fields leaves its row alone. A data line with too few fields, or a file without a data line,
// is reported and changes nothing. On success raises RescalePending and moves the current cell
// to row 1, then to column 5. One step of the table's history ("Import 1961 Generator CapSet").
FileOutcome ImportGeneratorColumn(LevelTable& table, int field, const QString& fileName);

// Reads a level column file into `column` (ColRef or ColLevel) from row 1 down: every comma of
// a line becomes "."; a line that then reads as a number of zero or more fills the next row,
// all others (empty lines, words, negative numbers) are passed over. Values beyond the table's
// last row are ignored. A file of fewer than 91 lines imports nothing and says so. On success
// raises RescalePending; when lines other than empty ones and a header were passed over, the
// outcome's notice says how many and names the first few. One step of the table's history
// ("Import Reference Column", "Import Levels Column").
FileOutcome ImportLevelColumn(LevelTable& table, int column, const QString& fileName);

// Writes the Scaled column, header row included, one cell per line with every comma made ".".
FileOutcome ExportScaledLevels(const LevelTable& table, const QString& fileName);

}  // namespace ws
