// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "tests/PrivateSoundServer.h"
#include "tests/QtPrinters.h"
#include "tests/TableRows.h"
#include "tests/app/AppTestSupport.h"
#include "tests/ProgramHome.h"
#include "tests/app/WindowManagerSession.h"

#include "common/MenuMnemonics.h"
#include "measurement/audio/AudioDevices.h"
#include "table/TableRecovery.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// The built program, run as a user runs it: started with --demo on the offscreen platform,
// left measuring for a few seconds, then ended by SIGTERM, which the program handles as its
// "Close Wheelsight" command.
TEST(ProgramSmokeTest, RunsWithTheDemoDeviceAndClosesCleanlyOnTermination) {
    const ProgramHome home;
    QProcess program;
    program.setProcessEnvironment(home.environment());
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Long enough for start-up to finish (and the handler of SIGTERM to be in place) also in the
    // sanitizer build, where the full unwinder makes every allocation slow.
    EXPECT_FALSE(program.waitForFinished(8000)) << "ended on its own: " << program.readAllStandardError().toStdString();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QSettings stored(home.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toString(), "50");
    EXPECT_EQ(stored.value(QStringLiteral("InputCal")).toString(), "100");
    EXPECT_EQ(stored.value(QStringLiteral("LastTableUsed")).toString(), "(none)");
    EXPECT_TRUE(stored.contains(QStringLiteral("TableFormTop"))) << "the table window's own values";
}

// Ended by SIGTERM while a start-up message box waits (for a recording to replay that is no
// recording), the program does as at run time: it saves its settings and exits normally.
TEST(ProgramSmokeTest, TerminationDuringStartUpSavesAndEndsNormally) {
    const ProgramHome home;
    QFile notARecording(home.path(QStringLiteral("notes.wav")));
    ASSERT_TRUE(notARecording.open(QIODevice::WriteOnly));
    notARecording.write("tonewheel 1: 68 mV\n");
    notARecording.close();
    QProcess program;
    program.setProcessEnvironment(home.environment());
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"),
                  {QStringLiteral("--replay"), notARecording.fileName()});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(3000)) << "the message box should hold start-up";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QSettings stored(home.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toString(), "50");
}

// A sound server that stops answering while the program records from it, or that hangs when the
// program starts: the program still ends within 0.5 s of SIGTERM, after saving its settings. What
// it cannot close is left behind.
TEST(ProgramSmokeTest, EndsWithinHalfASecondWhenTheSoundServerHangs) {
    struct Case {
        const char* what;
        bool hungAtStart;
    } const cases[] = {{"hangs while it records", false}, {"hangs at start", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateSoundServer server;
        int pulse = -1;
        if (const std::string problem = PulseProblem(server, pulse); !problem.empty()) GTEST_SKIP() << problem;
        const QString stored = server.path(QStringLiteral(".config/Lindqvark/Wheelsight.conf"));
        {
            QSettings remembered(stored, QSettings::IniFormat);
            remembered.setValue(QStringLiteral("AudioInputIdx"), pulse);
            remembered.setValue(QStringLiteral("AudioInputName"), QStringLiteral("pulse"));
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // In the sanitizer build the leak check runs once the program has ended its work and takes
        // about 0.45 s of its own: not the program's end, so not timed here (the other tests that
        // end the program check for leaks).
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           sanitizer.isEmpty() ? QStringLiteral("detect_leaks=0") : sanitizer + QStringLiteral(":detect_leaks=0"));
        QProcess program;
        program.setProcessEnvironment(environment);
        if (c.hungAtStart) server.stop();
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"));
        ASSERT_TRUE(program.waitForStarted(10000));
        // Past the 2 s in which the listing at start should have answered: its box is up.
        EXPECT_FALSE(program.waitForFinished(8000)) << "ended on its own: " << program.readAllStandardError().toStdString();
        if (!c.hungAtStart) {
            ASSERT_EQ(server.recordingStreams(), 1) << "records from the server";
            server.stop();
        }

        QElapsedTimer ending;
        ending.start();
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_LT(ending.elapsed(), 500);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(QSettings(stored, QSettings::IniFormat).value(QStringLiteral("MainFormTop")).toString(), "50") << "saved";
    }
}

// The program measuring the simulated generator, started with a home, settings and data folder
// of its own; the tests of this process see the same folders, so a window started here finds
// what the program left.
class MeasuringProgramTest : public ::testing::Test, public MainWindowFixture {
protected:
    void SetUp() override {
        // The simulated generator's place in the device menu, as the program will number it.
        StartOptions demo;
        demo.demo = true;
        auto window = start(demo);
        int device = -1;
        for (const QAction* item : window->SelectInputDevice1->actions())
            if (WithoutMnemonics(item->text()) == SimulatedGeneratorName()) device = item->data().toInt();
        window.reset();
        ASSERT_GE(device, 0);
        QSettings settings(settingsDir.filePath(QStringLiteral("config/Lindqvark/Wheelsight.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("AudioInputIdx"), device);
        settings.setValue(QStringLiteral("AudioInputName"), SimulatedGeneratorName());
    }

    void startProgram() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), settingsDir.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsDir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), settingsDir.filePath(QStringLiteral("data")));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    QString recoveryFile() const { return QDir(RecoveryFolder()).filePath(QStringLiteral("unsaved-table.json")); }
    std::optional<RecoveredTable> recoveryContent() const {
        QFile file(recoveryFile());
        return file.open(QIODevice::ReadOnly) ? ReadRecoveryText(file.readAll()) : std::nullopt;
    }

    // Watches the recovery file while the program measures, until it has been written at least
    // twice and holds at least `measured` tonewheels. The last content seen.
    std::optional<RecoveredTable> watchUntilMeasured(int measured) {
        QByteArray seen;
        int versions = 0;
        std::optional<RecoveredTable> last;
        for (int waited = 0; waited < 60000 && program.state() == QProcess::Running; waited += 100) {
            QTest::qWait(100);
            QFile file(recoveryFile());
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = file.readAll();
            if (bytes == seen) continue;
            seen = bytes;
            ++versions;
            last = ReadRecoveryText(bytes);
            EXPECT_TRUE(last.has_value()) << "never a half-written file";
            if (last && versions >= 2 && last->run.measuredCount() >= measured) return last;
        }
        ADD_FAILURE() << "the recovery file did not follow the measurements: " << versions << " versions; "
                      << program.readAllStandardError().toStdString();
        return std::nullopt;
    }

    QProcess program;
};

// A crash or a power cut while measuring: the next start offers back what the last write kept,
// which is what was on screen at most one write interval before.
TEST_F(MeasuringProgramTest, AfterAKillTheNextStartRestoresTheMeasuredTable) {
    startProgram();
    const std::optional<RecoveredTable> seen = watchUntilMeasured(3);
    ASSERT_TRUE(seen.has_value());
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));

    const std::optional<RecoveredTable> left = recoveryContent();
    ASSERT_TRUE(left.has_value());
    EXPECT_GE(left->run.measuredCount(), seen->run.measuredCount());
    for (int tonewheel = 1; tonewheel <= 3; ++tonewheel)
        EXPECT_NE(left->rows[static_cast<size_t>(tonewheel)][ColLevel], "0") << "tonewheel " << tonewheel;
    EXPECT_TRUE(QFile::exists(QDir(RecoveryFolder()).filePath(QStringLiteral("unsaved-table.lock"))))
        << "the killed program's lock stays behind";

    auto window = start();
    ASSERT_EQ(restore->asked.size(), 1);
    EXPECT_TRUE(restore->asked[0].startsWith(QStringLiteral("Wheelsight was not closed normally. Restore the unsaved "
                                                            "changes of an untitled table (%1 tonewheels measured, "
                                                            "last change ")
                                                 .arg(left->measuredLevels())))
        << restore->asked[0].toStdString();
    EXPECT_TRUE(TableRows(window->table()) == left->rows);
    EXPECT_EQ(window->runRecord().measuredCount(), left->run.measuredCount());
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (default)*");
}

// Logout, shutdown or a service manager: the program ends at once without a question, keeping
// the unsaved table for the next start and writing its settings.
TEST_F(MeasuringProgramTest, TerminationAndHangUpKeepTheTableAndTheSettings) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QFile::remove(recoveryFile());
        QFile::remove(settingsDir.filePath(QStringLiteral("config/Lindqvark/Wheelsight.conf.lock")));
        QSettings(settingsDir.filePath(QStringLiteral("config/Lindqvark/Wheelsight.conf")), QSettings::IniFormat)
            .remove(QStringLiteral("MainFormTop"));
        startProgram();
        const std::optional<RecoveredTable> seen = watchUntilMeasured(2);
        ASSERT_TRUE(seen.has_value());
        ::kill(static_cast<pid_t>(program.processId()), signal);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);

        const std::optional<RecoveredTable> left = recoveryContent();
        ASSERT_TRUE(left.has_value());
        EXPECT_GE(left->run.measuredCount(), seen->run.measuredCount());
        EXPECT_FALSE(QFile::exists(QDir(RecoveryFolder()).filePath(QStringLiteral("unsaved-table.lock"))));
        const QSettings stored(settingsDir.filePath(QStringLiteral("config/Lindqvark/Wheelsight.conf")), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toString(), "50");
        EXPECT_EQ(stored.value(QStringLiteral("AudioInputName")).toString(), SimulatedGeneratorName());
    }
}

// Three starts and closes under a window manager: the windows open where they were left (the
// main window's frame where the settings put it), and a normal start prints nothing on the
// terminal.
TEST(ProgramSmokeTest, WindowsReopenWhereTheyWereLeftAndNothingIsPrinted) {
    const WindowManagerSession session;
    if (session.display().isEmpty()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    const ProgramHome home;
    const QString settingsFile = home.settingsFile();
    {
        QSettings stored(settingsFile, QSettings::IniFormat);
        stored.setValue(QStringLiteral("MainFormTop"), 300);
        stored.setValue(QStringLiteral("MainFormLeft"), 200);
    }
    QProcessEnvironment environment = home.environment(QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), session.display());

    QPoint tablePlace;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
        ASSERT_TRUE(program.waitForStarted(10000));
        // Shown, and framed by the window manager.
        const QStringList waitForTheTable{QStringLiteral("search"), QStringLiteral("--sync"),
                                          QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                          QStringLiteral("Generator Levels")};
        EXPECT_FALSE(session.xdotool(waitForTheTable).isEmpty());
        // The icon a task bar shows, on both windows: its width and height.
        for (const QString title : {"^Generator Levels", "^Tevo Wheelsight"}) {
            const QByteArray window = session.xdotool({"search", "--onlyvisible", "--name", title}).split('\n').front();
            const QByteArray icon = session.client("xprop", {"-id", window, "-f", "_NET_WM_ICON", "32c", " = $0, $1\n", "_NET_WM_ICON"});
            EXPECT_TRUE(QRegularExpression(R"(^_NET_WM_ICON\(CARDINAL\) = (\d+), \1$)").match(QString::fromLatin1(icon.trimmed())).hasMatch())
                << title.toStdString() << ": " << icon.toStdString();
        }
        QTest::qWait(1000);
        const QByteArray main = session.xdotool({"search", "--onlyvisible", "--name", "^Tevo Wheelsight"}).split('\n').front();
        EXPECT_EQ(session.frame(main).topLeft(), QPoint(200, 300)) << "the frame where it was left";
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_EQ(program.readAllStandardError().toStdString(), "");

        const QSettings stored(settingsFile, QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toInt(), 300);
        EXPECT_EQ(stored.value(QStringLiteral("MainFormLeft")).toInt(), 200);
        const QPoint table(stored.value(QStringLiteral("TableFormLeft")).toInt(),
                           stored.value(QStringLiteral("TableFormTop")).toInt());
        if (run == 1) tablePlace = table;
        EXPECT_EQ(table, tablePlace) << "the table window where the first run placed it";
    }
}

}  // namespace
}  // namespace ws
