// SPDX-License-Identifier: GPL-3.0-or-later
// wheelsight-measure: measures a recording of a tonewheel generator with the program's own
// acquisition tick and writes the level table.
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

#include "CalibrationRecording.h"
#include "MeasureRecording.h"
#include "measurement/Tonewheels.h"
#include "report/ReportFiles.h"
#include "table/ReportDetails.h"

namespace {

// The exit status is 0 for a finished run and for --help or --version, 1 when the measuring run
// returns an error, and 2 when the command line is refused, which includes a details file that
// cannot be read.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Recordings longer than this show their progress on a terminal.
constexpr double kProgressAboveSeconds = 10.0;

// The C locale gives a decimal point whatever the user's language, and 'f' avoids an exponent, so
// the lowest gain reads 0.000001 in a message and not 1e-06.
QString shortest(double value) { return QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest); }

// Messages go to stderr, so that stdout carries only the rows and the summary. The text is passed
// as an argument and not as the format, so a per cent sign in a file name does no harm.
void printError(const QString& text) { std::fprintf(stderr, "wheelsight-measure: %s\n", qPrintable(text)); }

// The report details, one option each.
struct DetailOption {
    const char* name;
    const char* help;
    // Pointing at the field lets one loop declare the options and another store their values. A
    // new detail then needs one more entry in the table below, and its name added by hand to the
    // usage text.
    QString ws::ReportDetails::*member;
};
const DetailOption kDetailOptions[] = {
    {"make", "Report: the organ's make.", &ws::ReportDetails::make},
    {"model", "Report: the organ's model.", &ws::ReportDetails::model},
    {"serial", "Report: the organ's serial number.", &ws::ReportDetails::serial},
    {"owner", "Report: the organ's owner.", &ws::ReportDetails::owner},
    {"place", "Report: where the organ was measured.", &ws::ReportDetails::place},
    {"technician", "Report: who measured it.", &ws::ReportDetails::technician},
    {"date", "Report: the date of measurement.", &ws::ReportDetails::date},
};

// The value of a numeric option within [low, high]; nullopt, after a message, when it is not.
std::optional<double> numberOption(const QCommandLineParser& parser, const QString& name, double fallback, double low, double high) {
    // The fallback is returned without a range check, so the caller must pass one that lies within
    // its own limits.
    if (!parser.isSet(name)) return fallback;
    bool ok = false;
    const double value = parser.value(name).toDouble(&ok);
    // Both limits are themselves allowed. "nan" may convert with ok set, but it fails both
    // comparisons and so is refused here.
    if (ok && value >= low && value <= high) return value;
    // All four texts go into one arg() call, which replaces them in a single pass, so a "%1" typed
    // by the user is printed as it stands. --fine 30 gives: --fine takes a number from -25 to 25,
    // not "30".
    printError(QStringLiteral("--%1 takes a number from %2 to %3, not \"%4\".")
                   .arg(name, shortest(low), shortest(high), parser.value(name)));
    return std::nullopt;
}

// The --channel number, 1 for the first; 0 when not given; nullopt, after a message, when it is
// not a channel number.
std::optional<int> channelOption(const QCommandLineParser& parser) {
    const QString name = QStringLiteral("channel");
    if (!parser.isSet(name)) return 0;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // An explicit 0 is refused, because 0 is what the caller gets for "not given". There is no
    // upper limit here: the recording has not been opened yet, so its number of channels is
    // unknown.
    if (ok && value >= 1) return value;
    printError(QStringLiteral("--channel takes a channel number, 1 for the first, not \"%1\".").arg(parser.value(name)));
    return std::nullopt;
}

// The options of the command line; nothing, after the help, the version or a message, when the
// program should end at once with exitCode.
std::optional<ws::MeasureOptions> parseCommandLine(const QStringList& arguments, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures a recording of a tonewheel generator (8000 to 384000 samples per second, converted to 44100) tick by tick, as the "
        "analyser does with its input, and writes the level table."));
    parser.addPositionalArgument(QStringLiteral("RECORDING"), QStringLiteral("The recording to measure (WAV, FLAC, ...)."));
    // help and version are kept as objects because they are asked for by name further down; they
    // have no value name, so they take no value.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Shows the program's version."));
    parser.addOptions({
        help,
        version,
        {{QStringLiteral("o"), QStringLiteral("output")}, QStringLiteral("The table file to write."), QStringLiteral("TABLE.vra")},
        {QStringLiteral("table"), QStringLiteral("Start from this table file instead of the default table."), QStringLiteral("START.vra")},
        {QStringLiteral("export"), QStringLiteral("Also write the Scaled column to this text file."), QStringLiteral("SCALED.txt")},
        {QStringLiteral("channel"), QStringLiteral("The channel of the recording to measure, 1 for the first; needed when it has several."),
         QStringLiteral("N")},
        {QStringLiteral("gain"), QStringLiteral("Input Gain, 0.000001 to 125 (default 100)."), QStringLiteral("G")},
        {QStringLiteral("fine"), QStringLiteral("Fine calibration, -25 to 25 (default 10)."), QStringLiteral("F")},
        {QStringLiteral("shift"), QStringLiteral("Rec Shift in per cent, -50 to 50 (default 0)."), QStringLiteral("S")},
        {QStringLiteral("window"),
         QStringLiteral("A tone counts as a tonewheel within this many cents of the generator's pitch, 5 to 50 (default 25)."),
         QStringLiteral("CENTS")},
        {QStringLiteral("calibrate"),
         QStringLiteral("Calibrate Input Gain and Fine Calib. first against this recording of a steady sine (30 Hz to 6 kHz) of known "
                        "level, made on the same input; needs --known-level."),
         QStringLiteral("SINE.wav")},
        {QStringLiteral("known-level"), QStringLiteral("The level of the --calibrate sine in mV: 100 or 100pp peak to peak, 35.4rms RMS."),
         QStringLiteral("LEVEL")},
        {QStringLiteral("report"), QStringLiteral("Also write the generator report, as CSV or PDF by the file's suffix."),
         QStringLiteral("REPORT.csv|REPORT.pdf")},
        {QStringLiteral("level-limit"), QStringLiteral("Report: flag levels more than this many dB off the reference (default 3)."),
         QStringLiteral("DB")},
        {QStringLiteral("thd-limit"), QStringLiteral("Report: flag THD above this many per cent (default 10)."), QStringLiteral("PCT")},
        {QStringLiteral("leakage-limit"), QStringLiteral("Report: flag leakage above this many dB (default -35)."),
         QStringLiteral("DB")},
        {QStringLiteral("details"), QStringLiteral("Report: the organ and the measurement from this details file (as the program keeps "
                                                   "beside a table); the options below override its fields."),
         QStringLiteral("FILE.details")},
    });
    for (const DetailOption& option : kDetailOptions)
        parser.addOption({QString::fromLatin1(option.name), QString::fromLatin1(option.help), QStringLiteral("TEXT")});

    // Set once for all the refusals below; only the help and version branch changes it. A new
    // early return with nullopt therefore ends the program with 2 unless it sets something else.
    exitCode = kExitUsage;
    const QString usage = QStringLiteral(
        "usage: wheelsight-measure RECORDING -o TABLE.vra [--table START.vra] [--export SCALED.txt] "
        "[--channel N] [--gain G] [--fine F] [--shift S] [--window CENTS] [--calibrate SINE.wav --known-level LEVEL] [--report REPORT.csv|REPORT.pdf] "
        "[--level-limit DB] [--thd-limit PCT] [--leakage-limit DB] [--details FILE.details] [--make TEXT] [--model TEXT] "
        "[--serial TEXT] [--owner TEXT] [--place TEXT] [--technician TEXT] [--date TEXT]");
    // parse() only records an error, where process() would print it and end the program itself. It
    // fails on an unknown option or a missing value, even when --help is also given.
    if (!parser.parse(arguments)) {
        printError(parser.errorText());
        printError(usage);
        return std::nullopt;
    }
    // This comes before the check for the recording and the output, so --help and --version work
    // alone. With both given, the help is shown.
    if (parser.isSet(help) || parser.isSet(version)) {
        exitCode = 0;
        std::fputs(parser.isSet(help) ? qPrintable(parser.helpText()) : "wheelsight-measure " WHEELSIGHT_VERSION "\n", stdout);
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly one recording is taken, so a second file name brings the usage text. isSet("output")
    // is also true when the short -o was used.
    if (positional.size() != 1 || !parser.isSet(QStringLiteral("output"))) {
        printError(usage);
        return std::nullopt;
    }
    // The numeric options are all read before any result is tested, so a command line with a wrong
    // --gain and a wrong --fine gets both messages at once.
    const auto gain = numberOption(parser, QStringLiteral("gain"), 100.0, 0.000001, 125.0);
    const auto fine = numberOption(parser, QStringLiteral("fine"), 10.0, -25.0, 25.0);
    const auto shift = numberOption(parser, QStringLiteral("shift"), 0.0, -50.0, 50.0);
    const auto window = numberOption(parser, QStringLiteral("window"), ws::kDefaultRecognitionWindow, ws::kNarrowestRecognitionWindow,
                                     ws::kWidestRecognitionWindow);
    const auto channel = channelOption(parser);
    // The default limits are the fallbacks of three options and also supply the pitch limit, which
    // has no option of its own.
    const ws::ReportLimits defaults;
    const auto levelLimit = numberOption(parser, QStringLiteral("level-limit"), defaults.levelDb, 0.0, 100.0);
    const auto thdLimit = numberOption(parser, QStringLiteral("thd-limit"), defaults.thdPercent, 0.0, 100.0);
    const auto leakageLimit = numberOption(parser, QStringLiteral("leakage-limit"), defaults.leakageDb, -100.0, 0.0);
    // Past this line each of these optionals holds a value, which the plain dereferences further
    // down rely on.
    if (!gain || !fine || !shift || !window || !channel || !levelLimit || !thdLimit || !leakageLimit) return std::nullopt;
    const QString report = parser.value(QStringLiteral("report"));
    if (parser.isSet(QStringLiteral("report")) && !ws::IsReportFileName(report)) {
        printError(QStringLiteral("--report takes a file name ending in .csv or .pdf, not \"%1\".").arg(report));
        return std::nullopt;
    }

    ws::MeasureOptions options;
    // The two differ when exactly one is given; both or neither passes.
    if (parser.isSet(QStringLiteral("calibrate")) != parser.isSet(QStringLiteral("known-level"))) {
        printError(QStringLiteral("--calibrate and --known-level go together: the recording of the sine and its level."));
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("calibrate"))) {
        QString refusal;
        // The unit passed here is for a level without a suffix: 100 is read as 100 mV peak to
        // peak, the same as 100pp.
        const std::optional<ws::KnownLevel> level =
            ws::ReadKnownLevel(parser.value(QStringLiteral("known-level")), ws::KnownLevel::Unit::PeakToPeak, refusal);
        if (!level) {
            printError(QStringLiteral("--known-level: %1 (as 100, 100pp or 35.4rms)").arg(refusal));
            return std::nullopt;
        }
        options.calibrationRecording = parser.value(QStringLiteral("calibrate"));
        options.calibrationLevel = *level;
    }
    options.recording = positional.front();
    options.output = parser.value(QStringLiteral("output"));
    // value() is empty for an option that was not given, and empty is what MeasureOptions takes as
    // the default table here and as no export on the next line.
    options.startTable = parser.value(QStringLiteral("table"));
    options.exportFile = parser.value(QStringLiteral("export"));
    options.channel = *channel;
    options.gain = *gain;
    options.fine = *fine;
    options.shift = *shift;
    options.window = *window;
    options.report = report;
    // The limits are filled by position, so their order must stay that of the struct's fields.
    options.limits = ws::ReportLimits{*levelLimit, *thdLimit, *leakageLimit, defaults.pitchCents};
    if (parser.isSet(QStringLiteral("details"))) {
        // The details file is read before the single options are applied; the other order would
        // let the file overwrite what was typed.
        if (const ws::FileOutcome read = ws::ReadReportDetails(parser.value(QStringLiteral("details")), options.details); !read.ok()) {
            printError(read.warning);
            return std::nullopt;
        }
    }
    // The test is whether the option was given, not whether it has text, so --owner "" clears an
    // owner that came from the details file.
    for (const DetailOption& option : kDetailOptions)
        if (parser.isSet(QString::fromLatin1(option.name))) options.details.*option.member = parser.value(QString::fromLatin1(option.name));
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    // A write beyond the file size limit (ulimit -f) then fails with "File too large", which the
    // run reports like any other write error, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Declared outside the block so that the options outlive the QCoreApplication in it. Qt allows
    // one application object at a time, so that one must be gone before the QGuiApplication is
    // made.
    std::optional<ws::MeasureOptions> parsed;
    {
        // The command line is read before a platform is loaded, so --help, --version and a wrong
        // option need nothing of the machine.
        const QCoreApplication core(argc, argv);
        int exitCode = 0;
        // QCoreApplication::arguments() needs a living application object, and its list starts
        // with the program's name, which parse() expects and skips.
        parsed = parseCommandLine(QCoreApplication::arguments(), exitCode);
        if (!parsed) return exitCode;
    }
    const ws::MeasureOptions& options = *parsed;
    // Without a desktop session (cron, a container) Qt warns that XDG_RUNTIME_DIR is not set and
    // makes a folder in /tmp that stays; the run needs none of it, so it gets a private folder
    // that goes with it.
    std::optional<QTemporaryDir> runtime;
    // The folder is made only when the variable is empty, and the variable is set only when the
    // folder could be made. runtime is declared before app and so destroyed after it: the folder
    // stays for as long as Qt may use it.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    // The views of the tick are drawn off screen; text needs a platform but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made after both variables are set, because the platform is chosen while this object is
    // constructed.
    const QGuiApplication app(argc, argv);

    // Progress on a terminal for long recordings, one update per per cent.
    int shownPercent = -1;
    // Stays empty when stderr is not a terminal, so a log file gets no progress lines.
    std::function<void(std::int64_t, std::int64_t)> progress;
    if (isatty(STDERR_FILENO) != 0)
        progress = [&shownPercent](std::int64_t done, std::int64_t total) {
            // At 0.06 s a tick, 166 ticks (9.96 s) stay silent and 167 (10.02 s) show progress. A
            // total of 0 also returns here, before the division below.
            if (static_cast<double>(total) * ws::kSecondsPerTick <= kProgressAboveSeconds) return;
            // The product is formed in 64 bits and the division rounds down, so 100 appears only
            // with the last tick: 999 of 1000 gives 99.
            const int percent = static_cast<int>(100 * done / total);
            if (percent == shownPercent) return;
            shownPercent = percent;
            // The carriage return and the fixed width make each update overwrite the one before it
            // on the same line.
            std::fprintf(stderr, "\rMeasuring: %3d %%", percent);
        };

    const ws::MeasureResult result = ws::MeasureRecording(options, progress);
    // Still -1 when no progress was shown; otherwise the progress line is ended here, so that the
    // messages below start on a line of their own.
    if (shownPercent >= 0) std::fprintf(stderr, "\n");
    if (!result.error.isEmpty()) {
        printError(result.error);
        return kExitFailed;
    }
    // A notice belongs to a successful run: it goes to stderr, the rows still follow and the exit
    // status stays 0.
    if (!result.notice.isEmpty()) printError(result.notice);
    // Level and distortion are printed as the texts the table holds, not formatted again; an empty
    // distortion is shown as 0.
    for (const ws::MeasuredRow& row : result.rows)
        std::printf("%2d  %-4s  %7s mV  distortion %5s %%\n", row.tonewheel, qPrintable(row.note), qPrintable(row.level),
                    qPrintable(row.distort.isEmpty() ? QStringLiteral("0") : row.distort));
    for (int tonewheel : result.notWritten) std::printf("not written: the table has no row %d\n", tonewheel);
    const QString notMeasured = ws::NotMeasuredRanges(result.rows);
    QStringList summary = {QStringLiteral("%1 of %2 tonewheels measured").arg(result.rows.size()).arg(ws::kMeasuredTonewheels)};
    if (!notMeasured.isEmpty()) summary.append(QStringLiteral("not measured: ") + notMeasured);
    // The count, the ranges not measured (if there are any) and the run's remarks form one line,
    // parted by semicolons.
    std::printf("%s\n", qPrintable((summary + result.remarks).join(QStringLiteral("; "))));
    return 0;
}
