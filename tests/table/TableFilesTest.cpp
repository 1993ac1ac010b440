// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "tests/QtPrinters.h"
#include "tests/TableRows.h"
#include "tests/table/TableFileFixture.h"

#include "table/TableFiles.h"

namespace ws {
namespace {

// Makes writes beyond `bytes` fail with an error instead of a signal, while it lives.
class FileSizeLimit {
public:
    // The signal is ignored before the limit drops; in the other order a write past the limit
    // could still end the process. With SIGXFSZ ignored, such a write returns EFBIG instead.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        // Lowers just the soft limit. The hard limit stays as it was, which lets the destructor
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit goes back up while the signal is still ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

using TableFilesTest = TableFileFixture;

// The texts hold what a comma-separated format can lose: commas, quotes, a cell of quotes alone,
// double and outer spaces, an empty text, and cells in the header row and the last row.
TEST_F(TableFilesTest, SaveThenOpenRestoresEveryCellExactly) {
    const struct {
        int column, row;
        const char* text;
    } odd[] = {
        {ColLevel, 1, "12,5"},        {ColScaled, 1, "a b  c"},    {ColDistort, 1, R"(say "hi")"},
        {ColK2, 2, R"(""")"},         {ColK7, 2, " lead, trail "}, {ColRef, 3, ""},
        {ColNote, 4, "C#4"},          {ColK2 + 1, 96, "\"x\",y,"},     {ColTonewheel, 0, "TG, #"},
    };
    for (const auto& o : odd) table.setCell(o.column, o.row, QString::fromLatin1(o.text));
    const std::vector<QStringList> saved = TableRows(table);
    const QString path = dir.filePath("round.vra");
    ASSERT_TRUE(SaveStringGrid(table, path).ok());

    // The table has to differ from the file before it is opened, or a load that did nothing would
    // pass.
    table.clearLevels();
    table.setCell(ColTonewheel, 0, "changed");
    ASSERT_TRUE(LoadStringGrid(table, path).ok());
    EXPECT_EQ(TableRows(table), saved);
}

TEST_F(TableFilesTest, SavedBytesAreQuotedCellsWithTrailingCommaAndCrLf) {
    const QString path = dir.filePath("reset.vra");
    ASSERT_TRUE(SaveStringGrid(table, path).ok());
    const QByteArray bytes = read(path);
    EXPECT_TRUE(bytes.startsWith(
        R"("TG #","Strip #","Note","Factory","Ref","Level","Scaled","Distort","k2","k3","k4","k5","k6","k7",)"
        "\r\n"
        R"("1","90","C1","68","0","0","0","0","0","0","0","0","0","0",)"
        "\r\n"));
    EXPECT_TRUE(bytes.endsWith(",\r\n"));
    // One line for the header and one for each of the 96 tonewheels. The equal count of line feeds
    // below shows that none stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), 97);
    EXPECT_EQ(bytes.count('\n'), 97);
}

TEST_F(TableFilesTest, EachLineBecomesARowAndMissingFieldsLeaveCellsEmpty) {
    QByteArray bytes = "\"Tone\",\"Strip\"\r\n";  // a short header keeps the old texts of columns 2 to 13
    // Each line has 14 fields for the 14 columns and a fifteenth, "extra", which has no column to
    // go to.
    for (int r = 1; r < 50; ++r) bytes += QByteArray::number(r) + ",s,n,f,r,lev,sc,d,2,3,4,5,6,7,extra\r\n";
    bytes.replace("22,s,n,f,r,lev,sc,d,2,3,4,5,6,7,extra", "22,s,n");
    state.SelectedTonewheel = 30;
    table.setCurrentRow(30);

    ASSERT_TRUE(LoadStringGrid(table, write("fifty.vra", bytes)).ok());
    EXPECT_EQ(table.rowCount(), 50);
    EXPECT_EQ(table.cell(0, 0), "Tone");
    EXPECT_EQ(table.cell(1, 0), "Strip");
    EXPECT_EQ(table.cell(2, 0), "Note");
    EXPECT_EQ(table.cell(ColK7, 0), "k7");
    EXPECT_EQ(table.cell(ColK7, 49), "7");
    EXPECT_EQ(table.cell(ColNote, 22), "n");
    EXPECT_EQ(table.cell(ColFactory, 22), "");
    EXPECT_EQ(table.cell(ColK7, 22), "");
    // Row 60 existed before the load; now it lies past the 50 rows, and reading it gives an empty
    // text.
    EXPECT_EQ(table.cell(ColLevel, 60), "");
    // Loading asks for a rescale and puts the current cell on the Level cell of tonewheel 1.
    EXPECT_TRUE(state.RescalePending);
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(table.currentColumn(), ColLevel);
    EXPECT_EQ(state.SelectedTonewheel, 1);
}

TEST_F(TableFilesTest, ReadsFilesWithByteOrderMarks) {
    const QString lines = QStringLiteral("\"TG #\",\"Ströp\"\r\n\"1\",\"90\",\"C1\",\"68\",\"0\",\"12.5\",\r\n");
    QByteArray utf16 = "\xFF\xFE";
    // Low byte first, to agree with the FF FE mark. The third file is these bytes less the mark's
    // two, so there the loader has to recognise the encoding from the text.
    for (QChar c : lines) utf16.append(static_cast<char>(c.unicode() & 0xFF)).append(static_cast<char>(c.unicode() >> 8));
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"utf8.vra", QByteArray("\xEF\xBB\xBF") + lines.toUtf8()},
                 {"utf16.vra", utf16},
                 {"utf16 without a mark.vra", utf16.mid(2)}};
    for (const auto& f : files) {
        ASSERT_TRUE(LoadStringGrid(table, write(f.name, f.bytes)).ok()) << f.name;
        EXPECT_EQ(table.rowCount(), 2) << f.name;
        EXPECT_EQ(table.cell(0, 0), "TG #") << f.name;
        EXPECT_EQ(table.cell(1, 0), QStringLiteral("Ströp")) << f.name;
        EXPECT_EQ(table.cell(ColLevel, 1), "12.5") << f.name;
    }
}

TEST_F(TableFilesTest, AFileThatCannotBeReadOrHoldsNoLineChangesNothing) {
    table.setCell(ColLevel, 7, "typed");
    const std::vector<QStringList> before = TableRows(table);
    // The last entry passes its length because QByteArray would otherwise stop at the zero byte in
    // the middle.
    const struct {
        const char* name;
        QString path;
    } files[] = {
        {"missing", dir.filePath("missing.vra")},
        {"a folder", dir.path()},
        {"empty", write("empty.vra", "")},
        {"only a mark", write("mark.vra", "\xEF\xBB\xBF")},
        {"binary", write("binary.vra", QByteArray("\"1\",\"90\0\",\r\n", 11))},
    };
    for (const auto& f : files) {
        const FileOutcome outcome = LoadStringGrid(table, f.path);
        EXPECT_FALSE(outcome.ok()) << f.name;
        EXPECT_TRUE(outcome.warning.contains(QFileInfo(f.path).fileName())) << f.name << ": " << outcome.warning.toStdString();
        EXPECT_EQ(TableRows(table), before) << f.name;
        EXPECT_FALSE(state.RescalePending) << f.name;
    }
}

TEST_F(TableFilesTest, AFailedSaveLeavesTheEarlierFileAsItWas) {
    const QString earlier = write("earlier.vra", "earlier contents\r\n");
    const QString plainFile = write("plain.txt", "x");
    const struct {
        const char* name;
        QString path;
    } targets[] = {
        {"parent is a file", plainFile + "/table.vra"},
        {"missing folder", dir.filePath("no/such/folder/table.vra")},
        {"target is a folder", dir.path()},
    };
    for (const auto& t : targets) {
        const FileOutcome outcome = SaveStringGrid(table, t.path);
        EXPECT_FALSE(outcome.ok()) << t.name;
        EXPECT_FALSE(outcome.warning.isEmpty()) << t.name;
    }
    // The file used as a parent folder keeps its contents, and the save does not create missing
    // folders.
    EXPECT_EQ(read(plainFile), "x");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));

    // A save that fails part-way (here at a file size limit, which binds root as well) gives
    // the system's reason.
    {
        // The header line alone is longer than 64 bytes, so the save runs into the limit. The
        // block ends the limit before the files are checked.
        const FileSizeLimit limit(64);
        const FileOutcome outcome = SaveStringGrid(table, earlier);
        EXPECT_FALSE(outcome.ok());
        const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
        EXPECT_TRUE(outcome.warning.contains(reason)) << outcome.warning.toStdString();
    }
    EXPECT_EQ(read(earlier), "earlier contents\r\n");
    // The two are earlier.vra and plain.txt.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);  // no temporary file left behind
}

}  // namespace
}  // namespace ws
