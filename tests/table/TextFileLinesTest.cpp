#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

#include "table/TextFileLines.h"

namespace ws {
namespace {

TEST(TextFileLinesTest, LinesEndAtCrLfOrTheirPair) {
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
    const QString text = QStringLiteral("Ä,12.5\r\nk2");
    const auto utf16 = [&text](bool bigEndian) {
        QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        for (QChar c : text) {
            const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode() & 0xFF);
            bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
        }
        return bytes;
    };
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

TEST(TextFileLinesTest, WritesEveryLineWithCrLfAndReadsItBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath("lines.txt");
    const QStringList lines = {"Scaled", "", "12.5"};
    ASSERT_TRUE(WriteTextLines(path, lines).ok());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Scaled\r\n\r\n12.5\r\n"));
    const TextLines read = ReadTextLines(path);
    EXPECT_TRUE(read.outcome.ok());
    EXPECT_EQ(read.lines, lines);
}

}  // namespace
}  // namespace ws
