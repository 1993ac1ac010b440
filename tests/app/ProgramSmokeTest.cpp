#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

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
    EXPECT_EQ(stored.value(QStringLiteral("TableFormTop")).toString(), "10") << "the table window's own values";
}

}  // namespace
}  // namespace ws
