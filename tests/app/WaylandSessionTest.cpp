// SPDX-License-Identifier: GPL-3.0-or-later
// The program on a Wayland desktop (weston's headless backend with XWayland): it runs through
// XWayland unless told -platform wayland, measures either way, and keeps no window position that
// the window system cannot tell.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "tests/PrintTestSupport.h"
#include "tests/ProgramHome.h"
#include "tests/app/RememberedGenerator.h"
#include "tests/app/WestonSession.h"

#include "table/TableRecovery.h"

namespace ws {
namespace {

struct WestonRun {
    QString cannotRun;     // why weston does not run here; empty when it ran
    int measured = 0;      // tonewheels of the table the program left for the next start
    QString errorOutput;  // what it wrote on standard error
    QPoint main, table;    // the positions stored after it (left, top)
};

// Starts the program with --demo on weston, the simulated generator remembered and the windows
// stored at main and table; lets it measure until a tonewheel is in the table, then ends it as
// the desktop's logout does (SIGTERM), which keeps the unsaved table for the next start.
WestonRun RunOnWeston(const QStringList& arguments, QPoint main, QPoint table, const QString& screen) {
    const ProgramHome home;
    const WestonSession weston(home.path(QStringLiteral("run")), screen);
    if (!weston.problem().isEmpty()) {
        WestonRun cannot;
        cannot.cannotRun = weston.problem();
        return cannot;
    }
    {
        QSettings stored(home.settingsFile(), QSettings::IniFormat);
        RememberSimulatedGenerator(stored);
        stored.setValue(QStringLiteral("MainFormLeft"), main.x());
        stored.setValue(QStringLiteral("MainFormTop"), main.y());
        stored.setValue(QStringLiteral("TableFormLeft"), table.x());
        stored.setValue(QStringLiteral("TableFormTop"), table.y());
    }
    QProcessEnvironment environment = home.environment();
    // As a Wayland desktop that runs XWayland starts a program.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.waylandDisplay());
    environment.insert(QStringLiteral("DISPLAY"), weston.display());
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), QStringList{QStringLiteral("--demo")} + arguments);
    EXPECT_TRUE(program.waitForStarted(10000));
    const QString recovery = home.path(QStringLiteral("data/Lindqvark/Wheelsight/unsaved-table.json"));
    WestonRun run;
    for (int waited = 0; waited < 30000 && program.state() == QProcess::Running && run.measured == 0; waited += 200) {
        QTest::qWait(200);
        QFile file(recovery);
        if (!file.open(QIODevice::ReadOnly)) continue;
        if (const std::optional<RecoveredTable> kept = ReadRecoveryText(file.readAll())) run.measured = kept->run.measuredCount();
    }
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
    run.errorOutput = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << run.errorOutput.toStdString();
    const QSettings stored(home.settingsFile(), QSettings::IniFormat);
    run.main = QPoint(stored.value(QStringLiteral("MainFormLeft")).toInt(), stored.value(QStringLiteral("MainFormTop")).toInt());
    run.table = QPoint(stored.value(QStringLiteral("TableFormLeft")).toInt(), stored.value(QStringLiteral("TableFormTop")).toInt());
    return run;
}

// The desktop's own start: through XWayland, which tells where the windows are. The stored
// places lay off every screen; the windows come onto the screen, and those places are kept.
TEST(WaylandSessionTest, RunsThroughXWaylandAndKeepsThePlacesTheWindowsHad) {
    const WestonRun run = RunOnWeston({}, QPoint(5000, 4000), QPoint(6000, 4000), QStringLiteral("1366x768"));
    if (!run.cannotRun.isEmpty()) GTEST_SKIP() << run.cannotRun.toStdString();
    EXPECT_GT(run.measured, 0) << run.errorOutput.toStdString();
    const QRect screen(0, 0, 1366, 768);
    EXPECT_TRUE(screen.contains(run.main)) << run.main.x() << "," << run.main.y();
    EXPECT_TRUE(screen.contains(run.table)) << run.table.x() << "," << run.table.y();
}

// Asked for Wayland itself: it measures as well, and the places stored before stay, since a
// Wayland compositor neither puts a window where it is asked nor says where it put it.
TEST(WaylandSessionTest, OnWaylandItselfNoPlaceIsStored) {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so")))
        GTEST_SKIP() << "needs Qt's Wayland platform (package qt6-wayland)";
    const WestonRun run = RunOnWeston({QStringLiteral("-platform"), QStringLiteral("wayland")}, QPoint(5000, 4000),
                                QPoint(6000, 4000), QStringLiteral("1366x768"));
    if (!run.cannotRun.isEmpty()) GTEST_SKIP() << run.cannotRun.toStdString();
    EXPECT_GT(run.measured, 0) << run.errorOutput.toStdString();
    EXPECT_EQ(run.main, QPoint(5000, 4000));
    EXPECT_EQ(run.table, QPoint(6000, 4000));
}

}  // namespace
}  // namespace ws
