// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/ProgramHome.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

namespace ws {
namespace {

// A helper program stand-in that writes how it was called into shown-by-NAME and exits with the
// given code, as a helper without a display (1) or one that showed the box (0) does.
void writeHelper(const QTemporaryDir& dir, const QString& name, int exitCode) {
    QFile script(dir.filePath(name));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\nexit %2\n")
                     .arg(dir.filePath("shown-by-" + name))
                     .arg(exitCode)
                     .toUtf8());
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Started from a menu with no display to reach, the program tells why in the first helper that
// can show it, and ends with exit code 1 instead of aborting.
TEST(StartFailureTest, NoDisplayIsShownByTheFirstHelperThatCan) {
    struct Case {
        const char* what;
        QList<std::pair<QString, int>> helpers;  // name, exit code
        QString shownBy;
    } const cases[] = {
        {"a message box", {{"zenity", 0}, {"notify-send", 0}}, "zenity"},
        {"box helper without display, then a notification", {{"zenity", 1}, {"notify-send", 0}}, "notify-send"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir helpers;
        for (const auto& [name, exitCode] : c.helpers) writeHelper(helpers, name, exitCode);
        const ProgramHome home;
        QProcessEnvironment environment = home.environment(QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":239"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("PATH"), helpers.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight"), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 1);
        EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError()).contains("could not connect to display"));

        const QString shown = readAll(helpers.filePath("shown-by-" + c.shownBy));
        EXPECT_TRUE(shown.contains("Wheelsight cannot start.\n\n")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("could not connect to display :239")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("no Qt platform plugin could be initialized")) << shown.toStdString();
    }
}

}  // namespace
}  // namespace ws
