// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

#include "app/StartOptions.h"

namespace ws {
namespace {

// Feeds command lines to parseStartOptions and checks what comes back: options when the program is
// to run, none when it is to end at once, together with an exit code and a message. The first test
// goes through a table of argument lists, where running, help and version give 0 and a wrong
// command line gives 2. The second follows a table file given as a plain argument.
TEST(StartOptionsTest, AcceptsDemoReplayHelpVersionAndQtsOwnOptionsOnly) {
    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("generator.wav"));
    QFile file(recording);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The arguments leave out the program name, which the loop puts in front. The demo and replay
    // columns count only in rows that run.
    struct Case {
        QStringList arguments;
        bool runs;
        int exitCode;
        bool demo;
        QStringList replay;
        QString messageStart;
    } const cases[] = {
        {{}, true, 0, false, {}, {}},
        {{"--demo"}, true, 0, true, {}, {}},
        {{"--replay", recording}, true, 0, false, {recording}, {}},
        {{"--demo", "--replay", recording}, true, 0, true, {recording}, {}},
        {{"--replay", recording, "--replay", "second.wav"}, true, 0, false, {recording, "second.wav"}, {}},
        {{"--help"}, false, 0, false, {}, "Usage: "},
        {{"-h"}, false, 0, false, {}, "Usage: "},
        // Reported by the device list, in a box.
        {{"--replay", dir.filePath("missing.wav")}, true, 0, false, {dir.filePath("missing.wav")}, {}},
        {{"--replay"}, false, 2, false, {}, "Missing value after '--replay'."},
        {{"--version"}, false, 0, false, {}, "wheelsight " WHEELSIGHT_VERSION "\n"},
        {{"-v", "--demo"}, false, 0, false, {}, "wheelsight " WHEELSIGHT_VERSION "\n"},
        {{"--verbose"}, false, 2, false, {}, "Unknown option 'verbose'."},
        {{"--demo", "table.vra", "other.vra"}, false, 2, false, {}, "Unexpected argument: other.vra"},
        // Qt's own options pass, in the forms Qt reads them.
        {{"-platform", "offscreen", "--demo"}, true, 0, true, {}, {}},
        {{"-style", "fusion"}, true, 0, false, {}, {}},
        {{"-style=fusion", "-reverse"}, true, 0, false, {}, {}},
        {{"--stylesheet", "dark.qss", "-qwindowgeometry", "640x480+0+0"}, true, 0, false, {}, {}},
        {{"-stile", "fusion"}, false, 2, false, {}, "Unknown option 'stile'."},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a 0 shows that the parser set it.
        int exitCode = -1;
        QString message;
        const auto options = parseStartOptions(QStringList{"wheelsight"} + c.arguments, exitCode, message);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(options.has_value(), c.runs);
        EXPECT_EQ(exitCode, c.exitCode);
        // Rows that run have no messageStart, and every text starts with an empty one, so their
        // message is not checked here.
        EXPECT_TRUE(message.startsWith(c.messageStart)) << message.toStdString();
        // Help and errors both carry the usage text: --verbose gives its error line first and the
        // usage too. Version requests are left out because they are not expected to show it.
        if (!c.runs && !c.arguments.contains("--version") && !c.arguments.contains("-v")) {
            EXPECT_TRUE(message.contains("--replay <FILE>")) << "help shown";
            EXPECT_TRUE(message.contains("[table]")) << "help shown";
        }
        // Without options there is nothing to dereference below.
        if (!options) continue;
        EXPECT_EQ(options->demo, c.demo);
        EXPECT_EQ(options->replayFiles, c.replay);
    }
}

TEST(StartOptionsTest, ATableFileOnTheCommandLineIsOpenedByItsFullPath) {
    int exitCode = -1;
    QString message;
    const auto options = parseStartOptions({"wheelsight", "--demo", "organ.vra"}, exitCode, message);
    ASSERT_TRUE(options.has_value()) << message.toStdString();
    EXPECT_TRUE(options->demo);
    // A relative name is resolved against the current directory: started in /tmp, organ.vra
    // becomes /tmp/organ.vra.
    EXPECT_EQ(options->tableFile, QDir::current().absoluteFilePath("organ.vra"));
    // With no table named the program still runs, so the result can be dereferenced directly.
    EXPECT_EQ(parseStartOptions({"wheelsight"}, exitCode, message)->tableFile, "");
}

}  // namespace
}  // namespace ws
