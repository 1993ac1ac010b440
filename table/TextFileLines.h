#pragma once
// Text files as lists of lines, the way every table-related file is read and written.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "table/FileOutcome.h"

namespace ws {

// A UTF-8 or UTF-16 byte-order mark selects that encoding. Without one, bytes that form valid
// UTF-8 are taken as UTF-8; others are taken in the system's 8-bit code page (on Windows the
// ANSI code page, elsewhere Latin-1, which is what Windows-made files mostly hold).
QString DecodeText(const QByteArray& bytes);

// A line ends at CR, LF or CR LF. A line break at the very end begins no further line; an empty
// line inside the text counts. Empty text has no lines.
QStringList SplitLines(QStringView text);

struct TextLines {
    QStringList lines;
    FileOutcome outcome;
};

// Reads and decodes the whole file; no file stays open.
TextLines ReadTextLines(const QString& fileName);

// Writes every line followed by CR LF, in the system's 8-bit code page (UTF-8 outside Windows),
// without a byte-order mark. Written to a temporary file that replaces the old one only when
// everything was written, so a failure leaves an existing file as it was.
FileOutcome WriteTextLines(const QString& fileName, const QStringList& lines);

// The file name as the user knows it, for warnings.
QString DisplayName(const QString& fileName);

}  // namespace ws
