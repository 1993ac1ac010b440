#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "tests/QtPrinters.h"

namespace ws {
namespace {

// The built program, run as a user runs it: started with --demo on the offscreen platform,
// left measuring for a few seconds, then ended by SIGTERM, which the program handles as its
// "Close Wheelsight" command.
TEST(ProgramSmokeTest, RunsWithTheDemoDeviceAndClosesCleanlyOnTermination) {
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Long enough for start-up to finish (and the handler of SIGTERM to be in place) also in the
    // sanitizer build, where the full unwinder makes every allocation slow.
    EXPECT_FALSE(program.waitForFinished(8000)) << "ended on its own: " << program.readAllStandardError().toStdString();

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    QSettings stored(config.filePath(QStringLiteral("Lindqvark/Wheelsight.conf")), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toString(), "50");
    EXPECT_EQ(stored.value(QStringLiteral("InputCal")).toString(), "100");
    EXPECT_EQ(stored.value(QStringLiteral("LastTableUsed")).toString(), "(none)");
    EXPECT_TRUE(stored.contains(QStringLiteral("TableFormTop"))) << "the table window's own values";
}

// Ended by SIGTERM while a start-up message box waits (for a recording to replay that is no
// recording), the program does as at run time: it saves its settings and exits normally.
TEST(ProgramSmokeTest, TerminationDuringStartUpSavesAndEndsNormally) {
    QTemporaryDir config;
    QFile notARecording(config.filePath(QStringLiteral("notes.wav")));
    ASSERT_TRUE(notARecording.open(QIODevice::WriteOnly));
    notARecording.write("tonewheel 1: 68 mV\n");
    notARecording.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"),
                  {QStringLiteral("--replay"), notARecording.fileName()});
    ASSERT_TRUE(program.waitForStarted(10000));
    EXPECT_FALSE(program.waitForFinished(3000)) << "the message box should hold start-up";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QSettings stored(config.filePath(QStringLiteral("Lindqvark/Wheelsight.conf")), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("MainFormTop")).toString(), "50");
}

// An X server of its own (Xvfb, on a display it picks) with the openbox window manager, which
// puts frames around windows as a desktop does.
class WindowManagerSession {
public:
    WindowManagerSession() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
            return;
        // Xvfb writes the display it took to standard output once it is ready.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                                               QStringLiteral("tcp")});
        if (!server_.waitForReadyRead(20000)) return;
        display_ = QStringLiteral(":") + QString::fromLatin1(server_.readAllStandardOutput()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        manager_.setProcessEnvironment(environment);
        manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        manager_.waitForStarted(10000);
        // Until the manager has taken the screen (and made the window it names itself with),
        // windows would open without frames.
        xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                 QStringLiteral("^Openbox$")});
    }
    ~WindowManagerSession() {
        for (QProcess* process : {&manager_, &server_}) {
            process->terminate();
            process->waitForFinished(5000);
        }
    }
    // Empty when Xvfb, openbox, xdotool or xprop is missing.
    QString display() const { return display_; }

    // Runs an X client (xdotool, xprop) on this display; its standard output.
    QByteArray client(const QString& program, const QStringList& arguments) const {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        tool.waitForFinished(30000);
        return tool.readAllStandardOutput();
    }
    QByteArray xdotool(const QStringList& arguments) const { return client(QStringLiteral("xdotool"), arguments); }

private:
    QProcess server_;
    QProcess manager_;
    QString display_;
};

// Three starts and closes under a window manager: the windows open where they were left, and a
// normal start prints nothing on the terminal.
TEST(ProgramSmokeTest, WindowsReopenWhereTheyWereLeftAndNothingIsPrinted) {
    const WindowManagerSession session;
    if (session.display().isEmpty()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    QTemporaryDir config;
    QTemporaryDir runtime;
    const QString settingsFile = config.filePath(QStringLiteral("Lindqvark/Wheelsight.conf"));
    {
        QSettings stored(settingsFile, QSettings::IniFormat);
        stored.setValue(QStringLiteral("MainFormTop"), 300);
        stored.setValue(QStringLiteral("MainFormLeft"), 200);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), session.display());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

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
