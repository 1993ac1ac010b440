// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TextFileLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include "common/WholeFileWriter.h"

namespace ws {
namespace {

// UTF-8 is tried first because other 8-bit text seldom passes as valid UTF-8. The Stateless flag
// makes a sequence cut off at the end count as an error too: a lone byte E9 at the end fails here
// and is decoded by the fallback.
QString decodeEightBit(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
#ifdef Q_OS_WIN
    return QStringDecoder(QStringConverter::System).decode(bytes);
#else
    return QString::fromLatin1(bytes);
#endif
}

// unitBytes is both the step from one code unit to the next and the divisor the size must meet;
// littleEndian says at which end of the unit the lowest byte lies.
struct WideEncoding {
    QStringConverter::Encoding encoding;
    qsizetype unitBytes;
    bool littleEndian;
};

// Tried in this order: UTF-32 text also has NUL in every other byte.
constexpr WideEncoding kWideEncodings[] = {
    {QStringConverter::Utf32LE, 4, true},
    {QStringConverter::Utf32BE, 4, false},
    {QStringConverter::Utf16LE, 2, true},
    {QStringConverter::Utf16BE, 2, false},
};

// A code unit whose bytes above the lowest are all NUL: an ASCII or Latin-1 character.
bool hasNulHighBytes(const char* unit, const WideEncoding& wide) {
    // The lowest byte is left out of the test: UTF-16 checks byte 1 for little endian and byte 0
    // for big endian, UTF-32 bytes 1 to 3 or 0 to 2.
    const qsizetype first = wide.littleEndian ? 1 : 0;
    for (qsizetype i = first; i < first + wide.unitBytes - 1; ++i)
        if (unit[i] != '\0') return false;
    return true;
}

// The first encoding that passes every test wins. The bytes 31 00 32 00 are one UTF-32 unit
// without NUL high bytes in either order, so both are passed over; as UTF-16LE both units are
// narrow and the text is "12".
std::optional<QString> decodeWideWithoutMark(const QByteArray& bytes) {
    for (const WideEncoding& wide : kWideEncodings) {
        if (bytes.size() % wide.unitBytes != 0) continue;
        const qsizetype units = bytes.size() / wide.unitBytes;
        qsizetype narrow = 0;
        for (qsizetype u = 0; u < units; ++u) narrow += hasNulHighBytes(bytes.constData() + u * wide.unitBytes, wide);
        // Exactly half is not enough: 2 narrow units of 4 give 4 <= 4, and the next encoding is
        // tried.
        if (2 * narrow <= units) continue;
        QStringDecoder decoder(wide.encoding, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (!decoder.hasError() && !text.contains(QChar(u'\0'))) return text;
    }
    return std::nullopt;
}

TextLines refused(const QString& fileName, const QString& reason) {
    const QString text = QStringLiteral("The file \"%1\" is not a table or level file: %2. Nothing was changed.");
    // Both texts go in with one arg call, so a "%2" inside a file name is not taken for a
    // placeholder.
    return {{}, FileOutcome::failure(text.arg(DisplayName(fileName), reason))};
}

TextLines unreadable(const QString& fileName, const QString& reason) {
    const QString text = QStringLiteral("Cannot read the file \"%1\": %2.");
    return {{}, FileOutcome::failure(text.arg(DisplayName(fileName), reason))};
}

}  // namespace

// The mark is looked for first, since marked UTF-16 text normally holds NUL bytes as well and
// needs no guess about its encoding.
std::optional<QString> DecodeText(const QByteArray& bytes) {
    std::optional<QString> text;
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        // Any byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32); the decoder drops the mark itself.
        text = QStringDecoder(*marked).decode(bytes);
    } else if (bytes.contains('\0')) {
        text = decodeWideWithoutMark(bytes);
    } else {
        text = decodeEightBit(bytes);
    }
    // Needed for the marked branch, which does not look for NUL characters itself.
    if (text && text->contains(QChar(u'\0'))) return std::nullopt;
    return text;
}

// "a\r\nb\n" gives "a" and "b": after the last break start equals the text's size, so nothing is
// appended behind the loop.
QStringList SplitLines(QStringView text, qsizetype mostLines) {
    QStringList lines;
    qsizetype start = 0;
    // The limit may be passed by one line, so that a caller can tell too many lines from exactly
    // mostLines.
    for (qsizetype i = 0; i < text.size() && lines.size() <= mostLines; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start).toString());
        // CR LF is one break; without this step the LF would add an empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size() && lines.size() <= mostLines) lines.append(text.mid(start).toString());
    return lines;
}

TextLines TextLinesOf(const QByteArray& bytes, const QString& fileName) {
    const std::optional<QString> text = DecodeText(bytes);
    if (!text) return refused(fileName, QStringLiteral("it is not text"));
    QStringList lines = SplitLines(*text);
    // SplitLines stops at 10001 lines here, which is enough to see that the limit is passed.
    if (lines.size() > kMostTextFileLines)
        return refused(fileName, QStringLiteral("it holds more than %1 lines").arg(kMostTextFileLines));
    return {lines, FileOutcome::success()};
}

TextLines ReadTextLines(const QString& fileName) {
    const QString tooLarge = QStringLiteral("it is larger than 1 MiB");
    const QFileInfo info(fileName);
    // A missing file gets through this test and the size test (its size is 0), so that the failing
    // open supplies the system's reason.
    if (info.exists() && !info.isFile()) return unreadable(fileName, QStringLiteral("it is not a file"));
    if (info.size() > kMostTextFileBytes) return refused(fileName, tooLarge);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return unreadable(fileName, file.errorString());
    // At most one byte more than allowed: a file that grew since it was looked at is refused too.
    const qint64 statedSize = file.size();
    const QByteArray bytes = file.read(kMostTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) return unreadable(fileName, file.errorString());
    if (bytes.size() > kMostTextFileBytes) return refused(fileName, tooLarge);
    // Cut short while it was read (another program is writing it): what was read is no whole file.
    if (bytes.size() < statedSize) return unreadable(fileName, QStringLiteral("it changed while it was read"));
    return TextLinesOf(bytes, fileName);
}

// The bytes are complete in memory before the file is touched. An empty list writes an empty file.
FileOutcome WriteTextLines(const QString& fileName, const QStringList& lines) {
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    if (const QString reason = WriteWholeFile(fileName, bytes); !reason.isEmpty()) {
        return FileOutcome::failure(QStringLiteral("Cannot write the file \"%1\": %2. Nothing was saved.")
                                        .arg(DisplayName(fileName), reason));
    }
    return FileOutcome::success();
}

QString DisplayName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

}  // namespace ws
