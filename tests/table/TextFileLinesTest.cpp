// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"
#include "tests/WavFile.h"

#include "table/TextFileLines.h"

namespace ws {
namespace {

// Follows a text file from raw bytes to lines and back. Splitting and decoding are checked on
// cases held in memory, writing and reading on real files in a temporary folder. The refusals are
// checked with files that break one limit or look like something else, and the exact warning is
// compared, so each case also shows which check caught the file. Random bytes come from a fixed
// seed and are the same in every run.
TEST(TextFileLinesTest, LinesEndAtCrLfOrTheirPair) {
    // A line end closes a line and opens none: "a\r\n" is one line, while "a\n\n" is "a" and an
    // empty one. In "a\r\r\nb" the first CR stands alone and the second belongs to the pair, which
    // makes two ends, not three.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextFileLinesTest, ByteOrderMarksSelectTheEncoding) {
    // The first letter is C4 in Latin-1, C3 84 in UTF-8 and 00C4 as a UTF-16 unit, so a wrong
    // choice of encoding changes the text.
    const QString text = QStringLiteral("Ä,12.5\r\nk2");
    const auto utf16 = [&text](bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : text) {
            // U+00C4 splits into 00 and C4; big-endian order puts the 00 first.
            const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        return bytes;
    };
    // In the last case C4 is followed by a comma, which is no valid UTF-8 sequence, so the bytes
    // have to be taken as 8-bit text.
    const struct {
        const char* name;
        QByteArray bytes;
        QString decoded;
    } cases[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text},
        {"UTF-16 LE", utf16(false), text},
        {"UTF-16 BE", utf16(true), text},
        {"UTF-8 without mark", text.toUtf8(), text},
        {"8-bit without mark", QByteArray("\xC4,12.5\r\nk2"), text},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.decoded) << c.name;
}

// Code units of text in a wide encoding without a byte-order mark.
QByteArray wideUnits(const QString& text, int unitBytes, bool bigEndian) {
    QByteArray bytes;
    // Goes by code points, so with two-byte units a character above U+FFFF would lose its upper
    // bits; the texts here hold none.
    for (const char32_t c : text.toUcs4()) {
        QByteArray unit(unitBytes, '\0');
        // Byte 0 is the lowest. U+20AC becomes AC 20 as two little-endian bytes and 00 00 20 AC as
        // four big-endian ones.
        for (int i = 0; i < unitBytes; ++i)
            unit[bigEndian ? unitBytes - 1 - i : i] = static_cast<char>((c >> (8 * i)) & 0xFF);
        bytes += unit;
    }
    return bytes;
}

TEST(TextFileLinesTest, WideTextWithoutAMarkIsReadAndOtherBytesWithNulAreNotText) {
    // The euro sign's two-byte unit, 20 AC, holds no zero byte, unlike the units of the ASCII
    // letters around it.
    const QString text = QStringLiteral("\"TG #\",\"Ström\"\r\n\"1\",\"90\",\"C1\",\"\u20ac\",\r\n");
    QByteArray random(4096, '\0');
    quint32 seed = 12345;
    // Takes the top byte of the state, because the low bits of such a generator repeat after a
    // short period.
    for (char& b : random) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    // The lengths are given because a byte array made from a plain literal ends at its first NUL.
    // The mark and the "1" are separate literals, or the digit would be read as part of the hex
    // escape.
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QString> decoded;
    } cases[] = {
        {"UTF-16 LE", wideUnits(text, 2, false), text},
        {"UTF-16 BE", wideUnits(text, 2, true), text},
        {"UTF-32 LE", wideUnits(text, 4, false), text},
        {"UTF-32 BE", wideUnits(text, 4, true), text},
        {"8-bit with a NUL", QByteArray("12.5\r\n\0\r\n", 9), std::nullopt},
        {"UTF-16 holding a NUL character", wideUnits(QStringLiteral("1\r\n"), 2, false) + QByteArray(2, '\0'),
         std::nullopt},
        {"UTF-8 with mark and a NUL", QByteArray("\xEF\xBB\xBF" "1\0", 5), std::nullopt},
        {"random bytes", random, std::nullopt},
        {"odd length", wideUnits(text, 2, false) + "x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeText(c.bytes), c.decoded) << c.name;
}

TEST(TextFileLinesTest, WritesEveryLineWithCrLfAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    const QStringList lines = {"Scaled", "", "12.5"};
    ASSERT_TRUE(WriteTextLines(path, lines).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the raw bytes, since a round trip alone would also pass with other line ends. The
    // last line is ended too.
    EXPECT_EQ(file.readAll(), QByteArray("Scaled\r\n\r\n12.5\r\n"));
    const TextLines read = ReadTextLines(path);
    EXPECT_TRUE(read.outcome.ok());
    EXPECT_EQ(read.lines, lines);
}

TEST(TextFileLinesTest, FilesThatAreNotTablesAreRefusedBeforeTheyAreParsed) {
    QTemporaryDir dir;
    // The file is closed when the helper returns, so its bytes are on disk before the path is
    // used.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // 256 KiB stays under the size limit, so the content has to be what refuses it.
    QByteArray random(256 * 1024, '\0');
    quint32 seed = 99;
    for (char& b : random) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    // Half a second of 16-bit samples is 44100 bytes, also well under the size limit.
    std::vector<short> tone(22050);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100.0));
    const QString wav = dir.filePath("tone.wav");
    ASSERT_TRUE(writeWav(wav, 44100, 1, tone));
    // Left sparse: were it read, a gigabyte would have to come into memory.
    const QString huge = dir.filePath("huge.vra");
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    // Three million line ends break both the size and the line limit, and the size is the reason
    // given. The 10001 line ends take only 10001 bytes and so reach the line limit.
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"3 million lines", write("lines.vra", QByteArray(3'000'000, '\n')), "it is larger than 1 MiB"},
        {"a gigabyte", huge, "it is larger than 1 MiB"},
        {"10001 short lines", write("short.vra", QByteArray(10001, '\n')), "it holds more than 10000 lines"},
        {"random bytes", write("random.vra", random), "it is not text"},
        {"a WAV file", wav, "it is not text"},
    };
    for (const auto& c : cases) {
        const TextLines read = ReadTextLines(c.path);
        EXPECT_TRUE(read.lines.isEmpty()) << c.name;
        EXPECT_EQ(read.outcome.warning,
                  QStringLiteral("The file \"%1\" is not a table or level file: %2. Nothing was changed.")
                      .arg(QDir::toNativeSeparators(c.path), QString::fromLatin1(c.reason)))
            << c.name;
    }
    // The largest file allowed, and as many lines as allowed, are read.
    EXPECT_EQ(ReadTextLines(write("most.vra", QByteArray(10000, '\n'))).lines.size(), 10000);
    // 1048575 letters and a line end make exactly 1 MiB.
    EXPECT_TRUE(ReadTextLines(write("mib.vra", QByteArray(1024 * 1024 - 1, 'x') + "\n")).outcome.ok());
}

// A file that gives fewer bytes than its size said was cut short while it was read. The kernel's
// own files do so every time: they say 4096 bytes and give a line.
TEST(TextFileLinesTest, AFileThatGivesFewerBytesThanItsSizeIsRefused) {
    const QString shrinking = QStringLiteral("/sys/devices/system/cpu/online");
    // The size is also 0 where the file does not exist, so other systems skip the test.
    if (QFileInfo(shrinking).size() <= 0) GTEST_SKIP() << "no kernel file that states a size";
    const TextLines read = ReadTextLines(shrinking);
    EXPECT_EQ(read.outcome.warning,
              QStringLiteral("Cannot read the file \"%1\": it changed while it was read.").arg(shrinking));
    EXPECT_TRUE(read.lines.isEmpty());
}

}  // namespace
}  // namespace ws
