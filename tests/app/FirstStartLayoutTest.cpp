// SPDX-License-Identifier: GPL-3.0-or-later
// The first start on a laptop's 1366 x 768 screen under a real window manager (Xvfb with openbox):
// both windows, frames included, lie whole on the screen and neither covers the other; clicking
// the main window brings it in front of the table window.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/ProgramHome.h"
#include "tests/app/WindowManagerSession.h"

namespace ws {
namespace {

// The first start arranges both windows on a laptop's screen; the next one, which opens the main
// window at its designed width and the table where it was left, keeps them so.
TEST(FirstStartLayoutTest, OnALaptopScreenBothWindowsLieWholeOnItSideBySide) {
    const WindowManagerSession session(QStringLiteral("1366x768"));
    if (session.display().isEmpty()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
    const ProgramHome home;
    QProcessEnvironment environment = home.environment(QStringLiteral("xcb"));
    environment.insert("DISPLAY", session.display());
    for (const char* start : {"the first start", "the next start"}) {
        SCOPED_TRACE(start);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
        ASSERT_TRUE(program.waitForStarted(10000));
        const auto window = [&](const char* title) {
            return session.xdotool({"search", "--sync", "--onlyvisible", "--name", QString::fromLatin1(title)}).split('\n').front();
        };
        const QByteArray table = window("^Generator Levels");
        const QByteArray main = window("^Tevo Wheelsight");
        ASSERT_FALSE(table.isEmpty() || main.isEmpty());
        // The program arranges both once the window manager has framed them: waited for as long
        // as a slow build may take.
        const QRect screen(0, 0, 1366, 768);
        QRect mainFrame, tableFrame;
        const auto arranged = [&] {
            mainFrame = session.frame(main);
            tableFrame = session.frame(table);
            return screen.contains(mainFrame) && screen.contains(tableFrame) && !mainFrame.intersects(tableFrame);
        };
        for (QDeadlineTimer deadline(10000); !arranged() && !deadline.hasExpired();) QTest::qWait(100);
        EXPECT_TRUE(screen.contains(mainFrame)) << mainFrame;
        EXPECT_TRUE(screen.contains(tableFrame)) << tableFrame;
        EXPECT_FALSE(mainFrame.intersects(tableFrame)) << mainFrame << " " << tableFrame;

        // The table window belongs to no other window: the main window can be raised over it.
        EXPECT_FALSE(session.client("xprop", {"-id", QString::fromLatin1(table), "WM_TRANSIENT_FOR"}).contains("window id"));
        EXPECT_FALSE(session.client("xprop", {"-id", QString::fromLatin1(table), "_NET_WM_WINDOW_TYPE"}).contains("UTILITY"));

        program.terminate();
        EXPECT_TRUE(program.waitForFinished(20000));
    }
}

}  // namespace
}  // namespace ws
