// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>
#include <memory>

#include "tests/QtPrinters.h"
#include "tests/TableRows.h"
#include "tests/table/TableFileFixture.h"

#include "table/TableRecovery.h"
#include "table/TextFileLines.h"

namespace ws {
namespace {

// Runs the event loop until done() holds or 10 s have passed, however slow the machine is.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000) QTest::qWait(20);
    return done();
}

class TableRecoveryTest : public TableFileFixture {
protected:
    RunRecord run;

    void SetUp() override {
        TableFileFixture::SetUp();
        table.history().clear();
    }
    std::optional<RecoveredTable> fileContent(const TableRecovery& recovery) const {
        return ReadRecoveryText(read(recovery.filePath()));
    }
};

TEST_F(TableRecoveryTest, ChangesAreWrittenAtMostOnceAnIntervalAndTheLastOneWithinIt) {
    TableRecovery recovery(table, run, dir.path());
    ASSERT_TRUE(recovery.holdsLock());
    QSignalSpy writes(&recovery, &TableRecovery::written);
    // A measurement every 60 ms for 5 s, as the acquisition tick writes them.
    QElapsedTimer clock;
    clock.start();
    int measured = 0;
    while (clock.elapsed() < 5000) {
        ++measured;
        table.setCell(ColLevel, 1 + measured % 91, QString::number(measured));
        QTest::qWait(60);
    }
    const qint64 changing = clock.elapsed();
    EXPECT_GE(writes.count(), 1) << "written while the changes keep coming";
    EXPECT_LE(writes.count(), changing / TableRecovery::kWriteIntervalMs + 1) << measured << " changes";

    // The last change reaches the file once an interval has passed, and nothing is written after.
    EXPECT_TRUE(waitFor([&] {
        const std::optional<RecoveredTable> content = fileContent(recovery);
        return content && content->rows == TableRows(table);
    }));
    const int settled = writes.count();
    QTest::qWait(TableRecovery::kWriteIntervalMs + 200);
    EXPECT_EQ(writes.count(), settled);
}

TEST_F(TableRecoveryTest, SavingOrUndoingBackToTheSavedTableRemovesTheFile) {
    TableRecovery recovery(table, run, dir.path());
    recovery.writeNow();
    EXPECT_FALSE(QFile::exists(recovery.filePath())) << "nothing unsaved, nothing kept";

    int level = 0;
    for (const auto& backToSaved : std::vector<std::function<void()>>{[&] { table.setModified(false); },
                                                                       [&] { table.history().undo(); }}) {
        table.setCell(ColLevel, 5, QString::number(++level));
        recovery.writeNow();
        ASSERT_TRUE(QFile::exists(recovery.filePath()));
        backToSaved();
        EXPECT_FALSE(table.isModified());
        EXPECT_FALSE(QFile::exists(recovery.filePath()));
    }
    // A change whose write was still waiting is not written once the table is saved.
    QSignalSpy writes(&recovery, &TableRecovery::written);
    table.setCell(ColLevel, 6, QStringLiteral("3"));
    table.setModified(false);
    QTest::qWait(TableRecovery::kWriteIntervalMs + 200);
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(QFile::exists(recovery.filePath()));
}

TEST_F(TableRecoveryTest, ASecondProgramNeitherTakesNorOverwritesTheFirstOnesFile) {
    auto first = std::make_unique<TableRecovery>(table, run, dir.path());
    table.setCell(ColLevel, 1, QStringLiteral("first"));
    first->writeNow();
    const QByteArray written = read(first->filePath());

    MeasurementState otherState;
    LevelTable other(otherState);
    other.resetToDefault();
    RunRecord otherRun;
    {
        TableRecovery second(other, otherRun, dir.path());
        EXPECT_FALSE(second.holdsLock());
        EXPECT_FALSE(second.leftBehind().table.has_value());
        other.setCell(ColLevel, 1, QStringLiteral("second"));
        second.writeNow();
        second.removeFile();
        EXPECT_EQ(read(first->filePath()), written);
    }

    // The first ends without saving (killed): the next program finds its table.
    first.reset();
    TableRecovery next(other, otherRun, dir.path());
    EXPECT_TRUE(next.holdsLock());
    const TableRecovery::LeftBehind found = next.leftBehind();
    ASSERT_TRUE(found.table.has_value());
    EXPECT_TRUE(found.warning.isEmpty());
    EXPECT_EQ(found.table->rows, TableRows(table));
}

TEST_F(TableRecoveryTest, RestorePutsRowsFileNameAndRunBackAndLeavesTheTableUnsaved) {
    std::vector<QStringList> fifty;
    for (int r = 0; r < 50; ++r) {
        QStringList row;
        for (int c = 0; c < kTableColumns; ++c) row.append(r == 0 ? ColumnHeader(c) : QString::number(r * 100 + c));
        fifty.push_back(row);
    }
    table.replaceRows(fifty);
    table.setCell(ColLevel, 3, QStringLiteral(R"(say "12,5" )"));
    table.setCell(ColScaled, 3, QStringLiteral("19.7"));
    table.setFileName(QStringLiteral("/somewhere/else/organ.vra"));
    // Scaled 19.7 was written with this shift; restored without it, a rescale would change it.
    table.setRecShift(-12.5);
    const ReportDetails details{"Hammond", "B3", "A12345", "J. Doe", "Church hall", "K. Smith", "17 Dec 2026"};
    table.setReportDetails(details);
    run.setHistory(3, {{196.1, 196.3}, true, 0, std::nullopt});
    QDateTime lastChange;
    {
        TableRecovery killed(table, run, dir.path());
        table.setCell(ColLevel, 4, QStringLiteral("7"));
        killed.writeNow();
        lastChange = fileContent(killed)->lastChange;
    }

    MeasurementState restoredState;
    LevelTable restored(restoredState);
    restored.resetToDefault();
    restored.history().clear();
    RunRecord restoredRun;
    TableRecovery recovery(restored, restoredRun, dir.path());
    TableRecovery::LeftBehind found = recovery.leftBehind();
    ASSERT_TRUE(found.table.has_value());
    EXPECT_EQ(found.table->lastChange, lastChange);
    EXPECT_EQ(found.table->run.measuredCount(), 1);
    restoredState.RescalePending = true;
    recovery.restore(std::move(*found.table));

    EXPECT_EQ(restored.rowCount(), 50);
    EXPECT_EQ(TableRows(restored), TableRows(table));
    EXPECT_EQ(restored.fileName(), "/somewhere/else/organ.vra");
    EXPECT_EQ(restored.recShift(), -12.5);
    EXPECT_EQ(restored.reportDetails(), details);
    EXPECT_TRUE(restored.isModified());
    EXPECT_EQ(restored.history().count(), 0) << "nothing to undo";
    EXPECT_FALSE(restoredState.RescalePending) << "the Scaled texts stay as they were";
    EXPECT_EQ(restoredRun.history(3).frequencies, run.history(3).frequencies);
    EXPECT_TRUE(restoredRun.history(3).clipped);
    // Kept again at once, with the time of the change that made it.
    EXPECT_EQ(fileContent(recovery)->lastChange, lastChange);
    EXPECT_EQ(fileContent(recovery)->rows, TableRows(table));
}

// Ticks as the acquisition tick records them: five tonewheels in turn, 20 ticks each, each tick one
// merged step of the history that writes the Level and adds the reading (31 readings 0.03 cents
// apart, in a scrambled order, as a steady tone wanders).
class RecoveryOverTicksTest : public TableRecoveryTest {
protected:
    MeasurementState tickState;
    int ticked = 0;

    void SetUp() override {
        TableRecoveryTest::SetUp();
        table.keepRunRecord(run);
    }
    void tick(int count) {
        for (int end = ticked + count; ticked < end; ++ticked) {
            const int t = 40 + (ticked / 20) % 5;
            table.beginStep(QStringLiteral("Measure tonewheel %1").arg(t), t);
            table.setCell(ColLevel, t, QString::number(10 + ticked % 7));
            tickState.DetectedTonewheel = t;
            tickState.MeasuredFrequency = TonewheelFreq[static_cast<size_t>(t)] * std::exp2((-0.45 + 0.03 * ((ticked * 7) % 31)) / 1200.0);
            run.addValidTick(tickState, 1.0);
            table.endStep();
        }
    }
};

// A working day costs what its first minutes cost: the run record of 20000 ticks is as large as
// that of 500, and so is the recovery file but for the bins' counts, which take a second byte once
// they pass 127 (a third past 16383).
TEST_F(RecoveryOverTicksTest, TheRecordAndTheFileDoNotGrowWithTheTicks) {
    const QDateTime now = QDateTime::currentDateTime();
    tick(500);
    const size_t recordBytes = run.heldBytes();
    const qsizetype fileBytes = RecoveryText(table, run, now).size();
    tick(19500);
    EXPECT_EQ(run.heldBytes(), recordBytes);
    // 5 tonewheels of 31 bins, one byte more each, in Base64.
    EXPECT_LE(RecoveryText(table, run, now).size(), fileBytes + (5 * 31 * 4 + 2) / 3 + 4);
    EXPECT_EQ(run.tonewheel(42).validTicks, 4000);
    // The median of the 31 readings, each 4000 / 31 times: the 16th, 0 cents.
    EXPECT_NEAR(*run.tonewheel(42).cents, 0.0, FrequencyTally::kMedianErrorCents);
    // Undone, the last tonewheel's stay is gone from the record, and the file follows.
    table.undo();
    EXPECT_EQ(run.tonewheel(44).validTicks, 3980);
    const std::optional<RecoveredTable> read = ReadRecoveryText(RecoveryText(table, run, now));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->run.history(44).frequencies, run.history(44).frequencies);
}

// A tick that writes the Level text it found changes only the run: that reaches the file too, at
// the same bounded rate.
TEST_F(RecoveryOverTicksTest, ARunThatChangesUnderAnUnchangedTableIsWritten) {
    TableRecovery recovery(table, run, dir.path());
    QSignalSpy writes(&recovery, &TableRecovery::written);
    tick(1);
    ASSERT_TRUE(waitFor([&] { return writes.count() == 1; }));
    const QString level = table.cell(ColLevel, 40);
    for (int i = 0; i < 30; ++i) {
        table.beginStep(QStringLiteral("Measure tonewheel 40"), 40);
        table.setCell(ColLevel, 40, level);
        tickState.MeasuredFrequency = TonewheelFreq[40];
        run.addValidTick(tickState, 1.0);
        table.endStep();
    }
    EXPECT_TRUE(waitFor([&] {
        const std::optional<RecoveredTable> content = fileContent(recovery);
        return content && content->run.tonewheel(40).validTicks == 31;
    }));
    EXPECT_EQ(writes.count(), 2);
}

// A recovery file of an earlier version holds every reading of its run: it reads into the bounded
// record, with the median it had within the stated error, and is written back bounded.
TEST_F(RecoveryOverTicksTest, AFileThatHoldsEveryReadingOfItsRunIsRead) {
    tick(20);
    QJsonObject file = QJsonDocument::fromJson(RecoveryText(table, run, QDateTime::currentDateTime())).object();
    std::vector<double> readings;
    for (int i = 0; i < 5000; ++i) readings.push_back(TonewheelFreq[40] * std::exp2(0.001 * ((i * 37) % 1001) / 1200.0));
    const QByteArray bytes(reinterpret_cast<const char*>(readings.data()), static_cast<qsizetype>(readings.size() * sizeof(double)));
    const QJsonObject tonewheel{{"number", 40}, {"frequencies", QString::fromLatin1(bytes.toBase64())},
                                {"clipped", false}, {"longestStretch", 0}};
    file.insert("run", QJsonObject{{"tonewheels", QJsonArray{tonewheel}}});
    write("unsaved-table.json", QJsonDocument(file).toJson(QJsonDocument::Compact));

    MeasurementState restoredState;
    LevelTable restored(restoredState);
    RunRecord restoredRun;
    TableRecovery recovery(restored, restoredRun, dir.path());
    TableRecovery::LeftBehind found = recovery.leftBehind();
    ASSERT_TRUE(found.table.has_value());
    recovery.restore(std::move(*found.table));
    EXPECT_EQ(restoredRun.tonewheel(40).validTicks, 5000);
    EXPECT_NEAR(*restoredRun.tonewheel(40).frequency, Median(readings),
                Median(readings) * (std::exp2(FrequencyTally::kMedianErrorCents / 1200.0) - 1.0));
    EXPECT_EQ(TableRows(restored), TableRows(table));
    EXPECT_LT(read(recovery.filePath()).size(), bytes.size() / 4) << "kept as bins";
}

TEST_F(TableRecoveryTest, TheRestoreQuestionCountsTheTablesMeasuredLevelsAndNamesItsFile) {
    RecoveredTable left;
    for (int r = 0; r < kDesignedTableRows; ++r) {
        QStringList row;
        for (int c = 0; c < kTableColumns; ++c) row.append(r == 0 ? ColumnHeader(c) : QStringLiteral("0"));
        left.rows.push_back(row);
    }
    // Levels read from a file count as much as measured ones; 92 and up are not tonewheels measured.
    for (int t : {1, 2, 40, 91, 92}) left.rows[static_cast<size_t>(t)][ColLevel] = QStringLiteral("12.5");
    left.rows[3][ColLevel] = QStringLiteral("not a level");
    left.lastChange = QDateTime::currentDateTime();
    EXPECT_EQ(left.measuredLevels(), 4);
    EXPECT_TRUE(RestoreQuestionText(left).contains(QStringLiteral("of an untitled table (4 tonewheels measured")));
    left.fileName = dir.filePath(QStringLiteral("organ.vra"));
    EXPECT_TRUE(RestoreQuestionText(left).contains(QStringLiteral("of \"%1\" (4 tonewheels").arg(DisplayName(left.fileName))))
        << RestoreQuestionText(left).toStdString();
}

TEST_F(TableRecoveryTest, TheFolderAndItsFilesAreTheUsersAloneWhateverTheUmask) {
    const mode_t previous = umask(0);
    const QString folder = dir.filePath(QStringLiteral("data/Wheelsight"));
    {
        TableRecovery recovery(table, run, folder);
        table.setCell(ColLevel, 5, QStringLiteral("3.5"));
        recovery.writeNow();
        ASSERT_TRUE(QFileInfo::exists(recovery.filePath()));
        EXPECT_EQ(QFileInfo(recovery.filePath()).permissions() & 0x0077, 0) << "no group or other bits";
        EXPECT_EQ(QFileInfo(recovery.filePath()).permissions() & 0x7700,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    }
    umask(previous);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x0077, 0) << "the folder keeps others out";
    EXPECT_TRUE(QFileInfo(folder).permissions().testFlag(QFileDevice::ExeOwner));
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("data"))).permissions().testFlag(QFileDevice::WriteOther))
        << "nor may anyone write into the folders made above it";
}

// The disk fills up (here: the process may write no file beyond 4 KiB): the file written before
// stays whole, the user is told once, the status knows it is off, and told again only after it
// worked again and then failed anew.
TEST_F(TableRecoveryTest, AFullDiskKeepsTheOldFileWholeAndWarnsEachTimeWritingTurnsToFailing) {
    TableRecovery recovery(table, run, dir.path());
    QSignalSpy failed(&recovery, &TableRecovery::writeFailed);
    QSignalSpy working(&recovery, &TableRecovery::workingChanged);
    table.setCell(ColLevel, 5, QStringLiteral("3.5"));
    recovery.writeNow();
    const QByteArray good = read(recovery.filePath());
    ASSERT_GT(good.size(), 4096);

    struct rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto limit = [&previous](rlim_t bytes) {
        struct rlimit fsize = previous;
        fsize.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &fsize) == 0;
    };
    // A write beyond the limit fails with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_TRUE(limit(4096));
    for (const char* level : {"4.5", "5.5"}) {
        table.setCell(ColLevel, 6, QString::fromLatin1(level));
        recovery.writeNow();
    }
    ASSERT_TRUE(limit(previous.rlim_cur));
    EXPECT_EQ(read(recovery.filePath()), good) << "the old file, whole";
    ASSERT_EQ(failed.count(), 1) << "once, not at every write";
    EXPECT_TRUE(failed.at(0).value(0).toString().contains(QStringLiteral("File too large"))) << failed.at(0).value(0).toString().toStdString();
    EXPECT_TRUE(recovery.failing());

    recovery.writeNow();
    EXPECT_FALSE(recovery.failing());
    EXPECT_EQ(fileContent(recovery)->rows[6][ColLevel], "5.5");
    ASSERT_TRUE(limit(4096));
    recovery.writeNow();
    ASSERT_TRUE(limit(previous.rlim_cur));
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(failed.count(), 2) << "failing again after it worked is told again";
    ASSERT_EQ(working.count(), 3);
    EXPECT_EQ(working.at(0).value(0).toBool(), false);
    EXPECT_EQ(working.at(1).value(0).toBool(), true);
    EXPECT_EQ(working.at(2).value(0).toBool(), false);
}

TEST_F(TableRecoveryTest, AFileThatCannotBeReadIsPutAsideAndReported) {
    QByteArray whole;
    {
        TableRecovery writer(table, run, dir.path());
        table.setCell(ColLevel, 1, QStringLiteral("1"));
        writer.writeNow();
        whole = read(writer.filePath());
    }
    QByteArray narrowRow = whole;
    narrowRow.replace(R"(["TG #",)", R"([)");
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
        {"cut off", whole.left(whole.size() / 2)},
        {"a row of 13 cells", narrowRow},
        {"another program's JSON", R"({"rows": []})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("unsaved-table.json");
        QFile::remove(path);
        write("unsaved-table.json", c.bytes);
        TableRecovery recovery(table, run, dir.path());
        const TableRecovery::LeftBehind found = recovery.leftBehind();
        EXPECT_FALSE(found.table.has_value());
        EXPECT_EQ(found.warning, QStringLiteral("The unsaved table of an earlier run could not be read. It was kept as \"%1\".")
                                     .arg(path + ".unreadable"));
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_EQ(read(path + ".unreadable"), c.bytes);
    }
}

}  // namespace
}  // namespace ws
