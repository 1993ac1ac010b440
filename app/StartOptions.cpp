// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "app/ProgramVersion.h"

namespace ws {

namespace {

// The options every Qt program takes (-platform xcb, -style fusion, ...): accepted here and left
// for QApplication, which takes them out of the command line; not listed in the help.
void acceptToolkitOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"}) {
        QCommandLineOption option(QString::fromLatin1(name), {}, QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

}  // namespace

std::optional<StartOptions> parseStartOptions(const QStringList& arguments, int& exitCode, QString& message) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures the tonewheel generators of electromechanical organs from an audio input."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Adds a simulated tonewheel generator to the \"Input Device\" menu."));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Adds a device per channel that plays the recording FILE (WAV, FLAC, 8000 to "
                                                   "384000 samples per second) in real time, looping; may be given several times."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version."));
    parser.addOptions({help, version, demo, replay});
    // Qt's options are words after one dash, as in "-style".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    acceptToolkitOptions(parser);
    parser.addPositionalArgument(QStringLiteral("table"), QStringLiteral("A table file (.vra) to open, as Open Table does."),
                                 QStringLiteral("[table]"));

    auto refuse = [&](const QString& error) -> std::optional<StartOptions> {
        exitCode = 2;
        message = error + QStringLiteral("\n\n") + parser.helpText();
        return std::nullopt;
    };
    exitCode = 0;
    message.clear();
    if (!parser.parse(arguments)) return refuse(parser.errorText());
    if (parser.isSet(help)) {
        message = parser.helpText();
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        message = QStringLiteral("wheelsight %1\n").arg(programVersion());
        return std::nullopt;
    }
    const QStringList tables = parser.positionalArguments();
    if (tables.size() > 1) return refuse(QStringLiteral("Unexpected argument: %1").arg(tables[1]));
    StartOptions options;
    if (!tables.isEmpty()) options.tableFile = QFileInfo(tables.first()).absoluteFilePath();
    options.demo = parser.isSet(demo);
    // A recording that cannot be replayed is the device list's to report, in a box where the
    // program is started from a menu, without a terminal.
    options.replayFiles = parser.values(replay);
    return options;
}

}  // namespace ws
