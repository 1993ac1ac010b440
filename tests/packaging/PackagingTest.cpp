// SPDX-License-Identifier: GPL-3.0-or-later
// What a user's system gets from the build: the files `cmake --install` puts in place, checked
// by the desktop's own validators, the manual pages against the programs' --help, and the one
// version everywhere. The Debian package is built and checked by scripts/package-check.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "tests/QtPrinters.h"

namespace ws {
namespace {

struct ProgramRun {
    int exitCode;
    QString output;  // standard output and error together
};

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder = {},
                      const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 600000) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty()) process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) return {-1, program + " did not finish: " + process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString kAppId = QStringLiteral("com.lindqvark.Wheelsight");

// Every file the installation holds, relative to its prefix.
const QStringList kInstalledFiles = {
    "bin/wheelsight",
    "bin/wheelsight-measure",
    "share/applications/" + kAppId + ".desktop",
    "share/metainfo/" + kAppId + ".metainfo.xml",
    "share/icons/hicolor/scalable/apps/" + kAppId + ".svg",
    "share/icons/hicolor/48x48/apps/" + kAppId + ".png",
    "share/icons/hicolor/256x256/apps/" + kAppId + ".png",
    "share/mime/packages/" + kAppId + ".xml",
    "share/man/man1/wheelsight.1",
    "share/man/man1/wheelsight-measure.1",
};

TEST(PackagingTest, InstallHoldsEveryFileAndPassesTheDesktopValidators) {
    QTemporaryDir prefix;
    const ProgramRun install = runProgram(QStringLiteral(CMAKE_COMMAND), {"--install", WHEELSIGHT_BUILD_DIR, "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString();
    for (const QString& file : kInstalledFiles) EXPECT_TRUE(QFile::exists(prefix.filePath(file))) << file.toStdString();

    const QString desktopFile = prefix.filePath("share/applications/" + kAppId + ".desktop");
    const ProgramRun desktop = runProgram(QStringLiteral("desktop-file-validate"), {desktopFile});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.output.toStdString();
    EXPECT_TRUE(desktop.output.isEmpty()) << "no warnings or hints: " << desktop.output.toStdString();
    const QString entry = readText(desktopFile);
    EXPECT_TRUE(entry.contains("\nExec=wheelsight %f\n"));
    EXPECT_TRUE(entry.contains("\nMimeType=application/x-wheelsight-table;\n"));
    EXPECT_TRUE(entry.contains("\nStartupNotify=true\n"));
    EXPECT_TRUE(entry.contains("\nIcon=" + kAppId + "\n"));
    EXPECT_TRUE(entry.contains(QRegularExpression("\nCategories=.*Audio;.*Engineering;")));

    const QString metainfo = prefix.filePath("share/metainfo/" + kAppId + ".metainfo.xml");
    const ProgramRun appstream = runProgram(QStringLiteral("appstreamcli"), {"validate", "--no-net", metainfo});
    EXPECT_EQ(appstream.exitCode, 0) << appstream.output.toStdString();
    // The newest release named there is the program's version.
    const auto release = QRegularExpression(R"re(<release version="([^"]+)")re").match(readText(metainfo));
    EXPECT_EQ(release.captured(1), WHEELSIGHT_VERSION);

    for (const int size : {48, 256}) {
        const QImage icon(prefix.filePath(QStringLiteral("share/icons/hicolor/%1x%1/apps/").arg(size) + kAppId + ".png"));
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_TRUE(icon.hasAlphaChannel());
    }

    // Table files are recognised by their name, and open with the program.
    const QString share = prefix.filePath("share");
    const ProgramRun mime = runProgram(QStringLiteral("update-mime-database"), {share + "/mime"});
    ASSERT_EQ(mime.exitCode, 0) << mime.output.toStdString();
    EXPECT_TRUE(readText(share + "/mime/globs2").contains(":application/x-wheelsight-table:*.vra"));
    const ProgramRun applications = runProgram(QStringLiteral("update-desktop-database"), {share + "/applications"});
    ASSERT_EQ(applications.exitCode, 0) << applications.output.toStdString();
    QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    session.insert("XDG_DATA_HOME", prefix.filePath("home"));
    session.insert("XDG_DATA_DIRS", share);
    session.insert("XDG_CONFIG_HOME", prefix.filePath("config"));
    session.insert("XDG_CONFIG_DIRS", prefix.filePath("etc"));
    session.remove("XDG_CURRENT_DESKTOP");
    const ProgramRun opener = runProgram(QStringLiteral("xdg-mime"), {"query", "default", "application/x-wheelsight-table"}, {}, session);
    EXPECT_EQ(opener.output, kAppId + ".desktop\n");

    // The installed programs run from their new place.
    for (const QString program : {"wheelsight", "wheelsight-measure"}) {
        const ProgramRun version = runProgram(prefix.filePath("bin/" + program), {"--version"});
        EXPECT_EQ(version.exitCode, 0) << program.toStdString();
        EXPECT_TRUE(version.output.contains(QRegularExpression("(^|\n)" + program + " " WHEELSIGHT_VERSION "\n")))
            << version.output.toStdString();
    }
}

// The long and short options a help text or a manual page names, e.g. "-o", "--output".
QSet<QString> optionsIn(const QString& lines) {
    QSet<QString> options;
    static const QRegularExpression option(R"((?:^|[\s,])(--?[a-z][a-z-]*))");
    for (auto it = option.globalMatch(lines); it.hasNext();) options.insert(it.next().captured(1));
    return options;
}

// The options of --help: the first words of the lines under "Options:".
QSet<QString> helpOptions(const QString& help) {
    QString firstWords;
    const QString options = help.section(QStringLiteral("Options:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : options.split('\n'))
        if (line.startsWith(QStringLiteral("  -"))) firstWords += line.section(QStringLiteral("  "), 1, 1) + '\n';
    return optionsIn(firstWords);
}

// The options of a manual page: the tag lines of its OPTIONS section.
QSet<QString> manualOptions(const QString& page) {
    const QString section = page.section(QStringLiteral(".SH OPTIONS\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    const QStringList lines = section.split('\n');
    QString tags;
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i - 1] == QStringLiteral(".TP")) tags += QString(lines[i]).remove(QRegularExpression(R"(\\f.|")")).replace(QStringLiteral("\\-"), QStringLiteral("-")) + '\n';
    return optionsIn(tags);
}

TEST(PackagingTest, ManualPagesDescribeExactlyTheOptionsOfHelp) {
    for (const QString program : {"wheelsight", "wheelsight-measure"}) {
        SCOPED_TRACE(program.toStdString());
        const ProgramRun help = runProgram(QStringLiteral(WHEELSIGHT_BIN_DIR "/") + program, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << help.output.toStdString();
        const QSet<QString> fromHelp = helpOptions(help.output);
        EXPECT_TRUE(fromHelp.contains("--help") && fromHelp.contains("--version")) << help.output.toStdString();

        const QString page = readText(QStringLiteral(WHEELSIGHT_BUILD_DIR "/packaging/") + program + ".1");
        ASSERT_FALSE(page.isEmpty());
        EXPECT_EQ(manualOptions(page), fromHelp);
        EXPECT_TRUE(page.contains("\"Wheelsight " WHEELSIGHT_VERSION "\""));
    }
}

// The version that project() names is the one every other place says: the Debian changelog's
// newest entry (a native package, so no revision), beside the metainfo and manual pages checked above.
TEST(PackagingTest, DebianChangelogNamesTheProgramsVersion) {
    const QString changelog = readText(QStringLiteral(WHEELSIGHT_SOURCE_DIR "/debian/changelog"));
    EXPECT_TRUE(changelog.startsWith(QStringLiteral("wheelsight (" WHEELSIGHT_VERSION ") "))) << changelog.section('\n', 0, 0).toStdString();
}

}  // namespace
}  // namespace ws
