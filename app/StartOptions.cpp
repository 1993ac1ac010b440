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
                                    QStringLiteral("Adds a device per channel that plays the recording FILE (WAV, FLAC) in real "
                                                   "time, looping."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the program's version."));
    parser.addOptions({help, version, demo, replay});
    // Qt's options are words after one dash, as in "-style".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    acceptToolkitOptions(parser);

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
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));
    StartOptions options;
    options.demo = parser.isSet(demo);
    if (parser.isSet(replay)) {
        options.replayFile = parser.value(replay);
        if (!QFileInfo(options.replayFile).isFile())
            return refuse(QStringLiteral("No such recording: %1").arg(options.replayFile));
    }
    return options;
}

}  // namespace ws
