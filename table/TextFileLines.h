// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files as lists of lines, the way every table-related file is read and written.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "table/FileOutcome.h"

namespace ws {

// The most a table, generator or level column file may hold; a larger file is refused before
// it is read, so a wrong choice in a file dialog never fills the memory.
inline constexpr qint64 kMostTextFileBytes = 1024 * 1024;
inline constexpr qsizetype kMostTextFileLines = 10000;

// A UTF-8, UTF-16 or UTF-32 byte-order mark selects that encoding. Without one, bytes holding
// NUL are taken as UTF-16 or UTF-32 when more than half of their code units have NUL high bytes
// (text of a table is mostly ASCII); other bytes that form valid UTF-8 are taken as UTF-8, the
// rest in the system's 8-bit code page (on Windows the ANSI code page, elsewhere Latin-1, which
// is what Windows-made files mostly hold). Nothing when the bytes are not text: decoded, they
// would hold NUL characters.
std::optional<QString> DecodeText(const QByteArray& bytes);

// A line ends at CR, LF or CR LF. A line break at the very end begins no further line; an empty
// line inside the text counts. Empty text has no lines. Stops after mostLines + 1 lines.
QStringList SplitLines(QStringView text, qsizetype mostLines = kMostTextFileLines);

struct TextLines {
    QStringList lines;
    FileOutcome outcome;
};

// The lines of a file's contents; fileName names the file in warnings. Refuses text of more
// than kMostTextFileLines lines and bytes that are not text.
TextLines TextLinesOf(const QByteArray& bytes, const QString& fileName);

// Reads and decodes the whole file; no file stays open. Refuses, before reading, anything but a
// file of at most kMostTextFileBytes, a file that gave fewer bytes than its size (it changed
// while it was read), then as TextLinesOf does.
TextLines ReadTextLines(const QString& fileName);

// Writes every line followed by CR LF, in the system's 8-bit code page (UTF-8 outside Windows),
// without a byte-order mark. Written to a temporary file that replaces the old one only when
// everything was written, so a failure leaves an existing file as it was, and is reported with
// the system's reason ("No space left on device").
FileOutcome WriteTextLines(const QString& fileName, const QStringList& lines);

// The file name as the user knows it, for warnings.
QString DisplayName(const QString& fileName);

}  // namespace ws
