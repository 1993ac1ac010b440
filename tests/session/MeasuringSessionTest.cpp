// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <memory>

#include "tests/QtPrinters.h"
#include "tests/ScriptedQuestion.h"
#include "tests/measurement/SteppedTick.h"
#include "tests/session/TonewheelTone.h"

#include "graph/GraphEditing.h"
#include "measurement/Tonewheels.h"
#include "report/GeneratorReport.h"
#include "table/TableFiles.h"
#include "table/TableRecovery.h"

namespace ws {
namespace {

constexpr std::size_t kTickSamples = 2646;  // 60 ms

class MeasuringSessionTest : public ::testing::Test {
protected:
    TonewheelTone* tone = nullptr;  // owned by the stepped device
    std::unique_ptr<SteppedTick> run = [this] {
        auto generator = std::make_unique<TonewheelTone>();
        tone = generator.get();
        return std::make_unique<SteppedTick>(std::move(generator));
    }();
    MeasuringSession& session = run->session;
    LevelTable& table = session.table();
    QTemporaryDir dir;

    // Holds a tonewheel's key for a second, then lets go.
    void measure(int tonewheel) {
        tone->tonewheel = tonewheel;
        for (int i = 0; i < 16; ++i) run->tick(kTickSamples);
        tone->tonewheel = 0;
        for (int i = 0; i < 3; ++i) run->tick(kTickSamples);
    }
    // The report's CSV row of a tonewheel as the session would write it now.
    QString reportRow(int tonewheel) {
        const QString file = dir.filePath(QStringLiteral("report.csv"));
        EXPECT_TRUE(session.writeReport(file, QString()).ok());
        QFile csv(file);
        EXPECT_TRUE(csv.open(QIODevice::ReadOnly));
        return QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n")).value(tonewheel);
    }
    static QString level(const QString& row) { return row.section(',', 4, 4); }
    static QString cents(const QString& row) { return row.section(',', 8, 8); }
    static QString flags(const QString& row) { return row.section(',', 19, 19); }
};

TEST_F(MeasuringSessionTest, UndoAndTheCommandsThatReplaceLevelsTakeTheRunRecordAlong) {
    for (int t : {40, 41, 42}) measure(t);
    ASSERT_EQ(session.measuredStatus(), "3 of 91 measured; missing 1-39, 43-91");
    ASSERT_FALSE(cents(reportRow(42)).isEmpty());

    // Undone, a measurement leaves neither its level nor its pitch behind.
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 42), "0");
    EXPECT_EQ(session.measuredStatus(), "2 of 91 measured; missing 1-39, 42-91");
    EXPECT_EQ(flags(reportRow(42)), "not-measured");
    EXPECT_TRUE(cents(reportRow(42)).isEmpty());
    table.redo();
    EXPECT_EQ(session.measuredStatus(), "3 of 91 measured; missing 1-39, 43-91");
    EXPECT_FALSE(cents(reportRow(42)).isEmpty());
    table.undo();

    // Clear Levels begins a new run; undone, the old run is back with its levels.
    session.document().useDialogs({nullptr, std::make_unique<ScriptedQuestion>(), nullptr});  // Discard
    QSignalSpy status(&session, &MeasuringSession::measuredStatusChanged);
    ASSERT_TRUE(session.document().clearLevels());
    EXPECT_EQ(session.measuredStatus(), "0 of 91 measured; missing 1-91");
    EXPECT_EQ(status.takeLast().value(0).toString(), "0 of 91 measured; missing 1-91");
    table.undo();
    EXPECT_NE(table.cell(ColLevel, 41), "0");
    EXPECT_EQ(session.measuredStatus(), "2 of 91 measured; missing 1-39, 42-91");
    EXPECT_EQ(status.takeLast().value(0).toString(), session.measuredStatus());

    // Another generator's table: its levels stand alone, never beside this run's pitch.
    MeasurementState otherState;
    LevelTable other(otherState);
    other.resetToDefault();
    other.setCell(ColLevel, 41, QStringLiteral("12.1"));
    const QString otherFile = dir.filePath(QStringLiteral("other.vra"));
    ASSERT_TRUE(SaveStringGrid(other, otherFile).ok());
    ASSERT_TRUE(session.document().openTable(otherFile));
    EXPECT_EQ(session.measuredStatus(), "0 of 91 measured; missing 1-91");
    const QString opened = reportRow(41);
    EXPECT_EQ(level(opened), "12.1") << opened.toStdString();
    EXPECT_TRUE(cents(opened).isEmpty()) << opened.toStdString();
    EXPECT_TRUE(flags(opened).contains("from-table")) << opened.toStdString();
    EXPECT_EQ(flags(reportRow(40)), "not-measured");
    table.undo();
    EXPECT_EQ(session.measuredStatus(), "2 of 91 measured; missing 1-39, 42-91");
    EXPECT_FALSE(cents(reportRow(41)).isEmpty());
}

TEST_F(MeasuringSessionTest, AMessageBoxDuringAGraphDragEndsTheStrokeAsOneStep) {
    session.setViewSizes(QSize(766, 341), kDesignedScopeSize, kDesignedSpectrumSize);
    table.setModified(false);
    GraphEditing& editing = session.editing();
    const int x = session.geometry().TonewheelToX(50);
    editing.DrawingBoxMouseDown({true, false}, x, 150, true, 0.0);
    editing.DrawingBoxMouseMove({true, false}, session.geometry().TonewheelToX(51), 120, true, 0.0);
    ASSERT_NE(table.cell(ColLevel, 51), "0");
    // The box's loop swallows the release.
    session.notifier().showWarning(QStringLiteral("Input level invalid, data capture stopped."));
    EXPECT_EQ(run->notifier.messages.size(), 1u);
    EXPECT_FALSE(table.strokeOpen());
    EXPECT_TRUE(table.isModified()) << "the stroke is unsaved work";
    EXPECT_EQ(table.history().undoText(), "Draw Levels");

    // Measurements after it are steps of their own, and undo takes the stroke back whole.
    measure(60);
    EXPECT_EQ(table.history().undoText(), "Measure tonewheel 60");
    table.undo();
    EXPECT_EQ(table.history().undoText(), "Draw Levels");
    table.undo();
    EXPECT_EQ(table.cell(ColLevel, 50), "0");
    EXPECT_EQ(table.cell(ColLevel, 51), "0");
    EXPECT_FALSE(table.isModified());
}

// On a screen that scales, the views are drawn with its pixels: twice as many each way at a
// scale of 2, laid out as in their own pixels (the graph's layout is the same, so pointing and
// printing work as before), and drawn, not enlarged: lines and texts have the finer pixels.
TEST_F(MeasuringSessionTest, ViewsOfAScreenThatScalesAreDrawnWithItsPixels) {
    const QSize graph(766, 341);
    tone->tonewheel = 49;
    const auto views = [&] {
        run->tick(kTickSamples);
        return std::array<QImage, 3>{session.GraphBitmap().copy(), session.ScopeBitmap().copy(), session.SpectrumBitmap().copy()};
    };
    session.setViewSizes(graph, kDesignedScopeSize, kDesignedSpectrumSize);
    // Until the tone is measured and the scope's time base follows it.
    for (int i = 0; i < 16; ++i) run->tick(kTickSamples);
    const std::array<QImage, 3> plain = views();
    const GraphGeometry plainLayout = session.geometry();
    session.setViewSizes(graph, kDesignedScopeSize, kDesignedSpectrumSize, 2.0);
    const std::array<QImage, 3> scaled = views();

    EXPECT_EQ(session.geometry().OriginX, plainLayout.OriginX);
    EXPECT_EQ(session.geometry().AxisY, plainLayout.AxisY);
    EXPECT_EQ(session.geometry().TonewheelToX(91), plainLayout.TonewheelToX(91));
    for (std::size_t view = 0; view < 3; ++view) {
        SCOPED_TRACE(view);
        const QImage& one = plain[view];
        const QImage& two = scaled[view];
        ASSERT_EQ(two.size(), one.size() * 2);
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_EQ(ViewSize(two), one.size());
        // Each pixel against the one it would be if the plain view were enlarged.
        long long same = 0;
        for (int y = 0; y < two.height(); ++y)
            for (int x = 0; x < two.width(); ++x) same += two.pixel(x, y) == one.pixel(x / 2, y / 2);
        const double share = static_cast<double>(same) / (static_cast<double>(two.width()) * two.height());
        EXPECT_GT(share, 0.9) << "the same picture";
        EXPECT_LT(share, 1.0) << "drawn with the finer pixels";
    }
}

TEST_F(MeasuringSessionTest, WarningsRaisedInATickAreShownAfterIt) {
    run->notifier.stop = &run->stop;
    // The tick's last part clears the redraw request: a box shown inside the tick sees it set.
    bool shownInsideTheTick = false;
    run->notifier.whileShown = [&] { shownInsideTheTick = session.state().GraphRedrawPending; };
    session.state().GraphRedrawPending = true;
    session.state().RecordChannel += 1;  // not the recording's handle: its level reads as failed
    run->tick(kTickSamples);
    ASSERT_EQ(run->notifier.messages.size(), 1u);
    EXPECT_TRUE(run->notifier.messages[0].text.startsWith("Input level invalid")) << run->notifier.messages[0].text.toStdString();
    EXPECT_TRUE(run->notifier.messages[0].stopOn) << "capture stays stopped while the box shows";
    EXPECT_FALSE(shownInsideTheTick);
}

TEST_F(MeasuringSessionTest, WithTheTimerStoppedTypingUpdatesScaledAndTheGraph) {
    session.setViewSizes(QSize(766, 341), kDesignedScopeSize, kDesignedSpectrumSize);
    QCoreApplication::processEvents();
    run->timer.enabled = false;  // a device that failed to start
    QSignalSpy redrawn(&session, &MeasuringSession::graphRedrawn);
    session.setRecShift(10.0);
    table.setData(table.index(30, ColLevel), QStringLiteral("20"));
    QCoreApplication::processEvents();
    EXPECT_EQ(table.cell(ColScaled, 30), "22");
    EXPECT_GE(redrawn.count(), 1);
    const int redraws = redrawn.count();
    QCoreApplication::processEvents();
    EXPECT_EQ(redrawn.count(), redraws) << "a redraw does not ask for another";

    // While ticks run, they keep the rhythm: nothing happens between them.
    run->timer.enabled = true;
    table.setData(table.index(31, ColLevel), QStringLiteral("20"));
    QCoreApplication::processEvents();
    EXPECT_EQ(table.cell(ColScaled, 31), "0") << "the next tick rescales";
}

// A file manager starts the program with the table whose unsaved work a crash left behind: the
// restored work is that table, kept without a question.
TEST_F(MeasuringSessionTest, StartingWithTheRestoredTablesFileNamedKeepsTheRestoredWork) {
    const QString recovery = dir.filePath(QStringLiteral("data"));
    const QString organ = dir.filePath(QStringLiteral("organ.vra"));
    ASSERT_TRUE(SaveStringGrid(table, organ).ok());
    {
        SteppedTick crashed(std::make_unique<TonewheelTone>());
        crashed.session.start(SessionStart{nullptr, recovery});
        ScriptedRestoreQuestion nothingLeft;
        crashed.session.openStartTables(nothingLeft, organ);
        crashed.table.setData(crashed.table.index(30, ColLevel), QStringLiteral("17"));
        crashed.session.recovery()->writeNow();
    }  // gone without ending: a crash

    auto question = std::make_unique<ScriptedQuestion>();
    ScriptedQuestion& unsaved = *question;
    session.document().useDialogs({nullptr, std::move(question), nullptr});
    session.start(SessionStart{nullptr, recovery});
    ScriptedRestoreQuestion restore;
    session.openStartTables(restore, organ);
    EXPECT_EQ(restore.asked.size(), 1);
    EXPECT_TRUE(unsaved.asked.isEmpty()) << unsaved.asked.join('\n').toStdString();
    EXPECT_EQ(table.cell(ColLevel, 30), "17");
    EXPECT_EQ(table.fileName(), organ);
    EXPECT_TRUE(table.isModified());
}

// A stretch is analysed after the tick that ended it; the write that the table's last change asked
// for may have gone before, and the analysis still reaches the recovery file.
TEST_F(MeasuringSessionTest, AnAnalysisAfterTheTablesLastChangeReachesTheRecoveryFile) {
    session.start(SessionStart{nullptr, dir.filePath(QStringLiteral("data"))});
    tone->tonewheel = 46;
    for (int i = 0; i < 16; ++i) run->tick(kTickSamples);
    tone->tonewheel = 0;
    run->input->advance(kTickSamples);
    session.tick(Controls{});
    ASSERT_TRUE(session.hasWorkAfterTick()) << "the lifted probe ends the stretch";
    session.recovery()->writeNow();
    QSignalSpy written(session.recovery(), &TableRecovery::written);
    session.afterTick();
    ASSERT_TRUE(session.runRecord().history(46).analysis.has_value());
    ASSERT_TRUE(written.wait(3 * TableRecovery::kWriteIntervalMs)) << "no write after the analysis";
    QFile file(session.recovery()->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<RecoveredTable> kept = ReadRecoveryText(file.readAll());
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->run.history(46).analysis.has_value());
}

// Settings belong to the desktop program's first copy: a session given no store (the measuring
// tool) writes none, whatever it remembers.
TEST_F(MeasuringSessionTest, ASessionWithoutASettingsStoreWritesNoSettings) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    session.start(SessionStart{nullptr, QString()});
    EXPECT_FALSE(session.keepsSettings());
    const QString organ = dir.filePath(QStringLiteral("organ.vra"));
    ASSERT_TRUE(SaveStringGrid(table, organ).ok());
    ASSERT_TRUE(session.document().openTable(organ));
    ReportDetails details;
    details.make = QStringLiteral("X");
    session.setReportDetails(details);
    session.end(true);
    EXPECT_FALSE(QFileInfo::exists(OpenProgramSettings()->fileName()));
}

QString SettingsPath(const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("config/Wheelsight.conf")); }

std::unique_ptr<QSettings> SettingsIn(const QTemporaryDir& dir) {
    return std::make_unique<QSettings>(SettingsPath(dir), QSettings::IniFormat);
}

// Two copies of the program share the settings; only the one that keeps the recovery file
// writes them, so the second one ending does not undo what the first one remembers.
TEST_F(MeasuringSessionTest, ASecondCopyOfTheProgramWritesNoSettings) {
    session.start(SessionStart{SettingsIn(dir), dir.filePath(QStringLiteral("data"))});
    ASSERT_TRUE(session.keepsSettings());
    session.settings().LastTableUsed = dir.filePath(QStringLiteral("organ.vra"));
    session.settings().MainFormTop = 77;
    session.writeSettings();

    SteppedTick second(std::make_unique<TonewheelTone>());
    second.session.start(SessionStart{SettingsIn(dir), dir.filePath(QStringLiteral("data"))});
    EXPECT_FALSE(second.session.keepsSettings());
    second.session.settings().MainFormTop = 300;
    second.session.end(true);
    EXPECT_EQ(QSettings(SettingsPath(dir), QSettings::IniFormat).value(QStringLiteral("MainFormTop")).toInt(), 77);
    EXPECT_TRUE(second.notifier.messages.empty());
}

// The window within which a tone counts as a tonewheel is a setting; one that cannot be set reads
// as the default.
TEST_F(MeasuringSessionTest, TheRecognitionWindowComesFromTheSettings) {
    const QString file = dir.filePath(QStringLiteral("window.ini"));
    for (const auto& [stored, window] : {std::pair{40.0, 40.0}, std::pair{5.0, 5.0}, std::pair{500.0, 25.0}, std::pair{-3.0, 25.0}}) {
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("RecognitionWindow"), stored);
        session.start(SessionStart{std::make_unique<QSettings>(file, QSettings::IniFormat), QString()});
        EXPECT_EQ(session.recognition().window(), window) << stored;
    }
}

}  // namespace
}  // namespace ws
