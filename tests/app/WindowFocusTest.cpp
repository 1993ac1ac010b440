// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard under a real window manager (Xvfb with openbox): after a dialog the keys go back to
// the window it came from, and Ctrl+T puts them into the table window.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/ProgramHome.h"
#include "tests/app/WindowManagerSession.h"

namespace ws {
namespace {

class WindowFocusTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (session.display().isEmpty()) GTEST_SKIP() << "needs Xvfb, openbox, xdotool and xprop";
        QProcessEnvironment environment = home.environment(QStringLiteral("xcb"));
        environment.insert("DISPLAY", session.display());
        // Qt's own dialogs, whatever desktop the tests run on.
        environment.remove("XDG_CURRENT_DESKTOP");
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {QStringLiteral("--demo")});
        ASSERT_TRUE(program.waitForStarted(10000));
        tableWindow = waitForWindow("^Generator Levels");
        mainWindow = waitForWindow("^Tevo Wheelsight");
        ASSERT_FALSE(tableWindow.isEmpty() || mainWindow.isEmpty());
    }
    void TearDown() override {
        if (program.state() == QProcess::NotRunning) return;
        program.terminate();
        program.waitForFinished(20000);
    }

    // The first visible window whose title matches; empty when none came within 30 s.
    QByteArray waitForWindow(const QString& title) const {
        return session.xdotool({"search", "--sync", "--onlyvisible", "--name", title}).split('\n').front();
    }
    // The title of the window that has the keyboard once it starts with prefix, or after 5 s.
    QString activeTitle(const QString& prefix) const {
        QString title;
        for (QDeadlineTimer deadline(5000); !deadline.hasExpired(); QTest::qWait(100)) {
            title = QString::fromUtf8(session.xdotool({"getactivewindow", "getwindowname"})).trimmed();
            if (title.startsWith(prefix)) break;
        }
        return title;
    }
    void activate(const QByteArray& window) const { session.xdotool({"windowactivate", "--sync", QString::fromLatin1(window)}); }
    void keys(const QString& keys) const { session.xdotool({"key", "--clearmodifiers", keys}); }

    const WindowManagerSession session;
    const ProgramHome home;
    QProcess program;
    QByteArray tableWindow;
    QByteArray mainWindow;
};

TEST_F(WindowFocusTest, TableWindowHasTheKeyboardAgainAfterItsDialogs) {
    const struct {
        const char* command;
        const char* dialog;  // the dialog's title
        const char* close;   // the key that closes it
    } cases[] = {
        {"ctrl+o", "^Open Analyzer Table File", "Escape"},
        {"ctrl+shift+s", "^Save Analyzer Table File", "Return"},
        {"ctrl+p", "^Print", "Escape"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        activate(tableWindow);
        ASSERT_TRUE(activeTitle("Generator Levels").startsWith("Generator Levels"));
        keys(QString::fromLatin1(c.command));
        const QByteArray dialog = waitForWindow(QString::fromLatin1(c.dialog));
        ASSERT_FALSE(dialog.isEmpty()) << "no dialog";
        EXPECT_NE(activeTitle(QString::fromLatin1(c.dialog).mid(1)), QString()) << "the dialog has the keyboard";
        keys(QString::fromLatin1(c.close));
        EXPECT_TRUE(activeTitle("Generator Levels").startsWith("Generator Levels")) << activeTitle("Generator Levels").toStdString();
    }
}

TEST_F(WindowFocusTest, ShowLevelsTableGivesTheTableWindowTheKeyboard) {
    activate(mainWindow);
    ASSERT_TRUE(activeTitle("Tevo Wheelsight").startsWith("Tevo Wheelsight"));
    keys("ctrl+t");
    EXPECT_TRUE(activeTitle("Generator Levels").startsWith("Generator Levels")) << activeTitle("Generator Levels").toStdString();
}

}  // namespace
}  // namespace ws
