#include "app/StartOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace ws {
namespace {

void printTo(FILE* stream, const QString& text) {
    std::fputs(qPrintable(text), stream);
    std::fflush(stream);
}

}  // namespace

std::optional<StartOptions> parseStartOptions(const QStringList& arguments, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures the tonewheel generators of electromechanical organs from an audio input."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Adds a simulated tonewheel generator to the \"Input Device\" menu."));
    const QCommandLineOption replay(QStringLiteral("replay"),
                                    QStringLiteral("Adds a device that plays the recording FILE (WAV, FLAC) in real "
                                                   "time, looping."),
                                    QStringLiteral("FILE"));
    parser.addOptions({help, demo, replay});

    exitCode = 0;
    if (!parser.parse(arguments)) {
        printTo(stderr, parser.errorText() + QStringLiteral("\n\n") + parser.helpText());
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        printTo(stdout, parser.helpText());
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        printTo(stderr, QStringLiteral("Unexpected argument: %1\n\n").arg(parser.positionalArguments().first()) +
                            parser.helpText());
        exitCode = 2;
        return std::nullopt;
    }
    StartOptions options;
    options.demo = parser.isSet(demo);
    if (parser.isSet(replay)) {
        options.replayFile = parser.value(replay);
        if (!QFileInfo(options.replayFile).isFile()) {
            printTo(stderr, QStringLiteral("No such recording: %1\n").arg(options.replayFile));
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace ws
