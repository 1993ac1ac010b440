// SPDX-License-Identifier: GPL-3.0-or-later
#include "MeasureRecording.h"

#include <QDate>
#include <QImage>
#include <set>
#include <algorithm>

#include "CalibrationRecording.h"
#include "OutputFiles.h"

#include "common/Notifier.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/RecordingFile.h"
#include "measurement/TonewheelRanges.h"
#include "session/MeasuringSession.h"
#include "table/LevelColumnFiles.h"
#include "table/LevelTable.h"
#include "table/PrintDate.h"
#include "table/TableFiles.h"
#include "table/TextFileLines.h"

namespace ws {

namespace {

// Runs a measuring session over a recording without a window, then writes the table, the export
// and the report together. Options and paths are checked first, and a calibration recording, if
// given, sets the sliders. The recording is then fed to the session tick by tick, and the
// tonewheels with a valid level are collected. Their rows are read from the session's table once
// the last tick is done. Each refusal returns a message in place of the rows.
constexpr std::int64_t kSamplesPerTick = 2646;  // 60 ms at 44100 per second

// Keeps the first message; the run fails with it.
struct ToolNotifier final : Notifier {
    QString first;
    void showWarning(const QString& text) override { keep(text); }
    void showError(const QString& text) override { keep(text); }
    void keep(const QString& text) {
        // An empty text is not kept, so it does not fail the run.
        if (first.isEmpty()) first = text;
    }
};

// Refuses a run whose outputs would overwrite one another, the recording or the start table. The
// table may be written over its own start table.
QString SamePathProblem(const MeasureOptions& options) {
    struct Pair {
        QString firstName, first, secondName, second;
    } const pairs[] = {
        {QStringLiteral("-o"), options.output, QStringLiteral("--export"), options.exportFile},
        {QStringLiteral("-o"), options.output, QStringLiteral("the recording"), options.recording},
        {QStringLiteral("--export"), options.exportFile, QStringLiteral("the recording"), options.recording},
        {QStringLiteral("--export"), options.exportFile, QStringLiteral("--table"), options.startTable},
        {QStringLiteral("--report"), options.report, QStringLiteral("-o"), options.output},
        {QStringLiteral("--report"), options.report, QStringLiteral("--export"), options.exportFile},
        {QStringLiteral("--report"), options.report, QStringLiteral("the recording"), options.recording},
        {QStringLiteral("--report"), options.report, QStringLiteral("--table"), options.startTable},
    };
    // An output that was not asked for has an empty path and cannot clash, so its pairs are
    // skipped.
    for (const Pair& pair : pairs)
        if (!pair.first.isEmpty() && !pair.second.isEmpty() && SameFile(pair.first, pair.second))
            return QStringLiteral("%1 and %2 are the same file, %3. Nothing was written.")
                .arg(pair.firstName, pair.secondName, DisplayName(pair.first));
    return {};
}

// A failed result carries the message alone; remarks gathered so far are dropped.
MeasureResult Failed(const QString& message) { return {message, {}, {}}; }

}  // namespace

// progress may be empty; otherwise it is called after each tick with the ticks done, from 1, and
// their total. The outputs are handed over for writing only in the last step, after the last check
// on the measured rows.
MeasureResult MeasureRecording(const MeasureOptions& options, const std::function<void(std::int64_t, std::int64_t)>& progress) {
    if (QString problem = SamePathProblem(options); !problem.isEmpty()) return Failed(problem);
    QString error;
    // The option counts channels from 1, with 0 for none chosen, while the reader counts from 0:
    // both 0 and 1 give 0, and 3 gives 2. The difference between 0 and 1 matters again below,
    // where a recording of several channels needs an explicit choice.
    const int channel = std::max(options.channel, 1) - 1;
    CalibrationSliders sliders{options.gain, options.fine};
    QString calibrationText;
    if (!options.calibrationRecording.isEmpty()) {
        const auto blocks = CalibrationBlocks(options.calibrationRecording, channel, options.gain, error);
        if (!blocks) return Failed(error);
        const CalibrationOutcome outcome = CalibrateInput(*blocks, options.calibrationLevel, sliders);
        if (!outcome.sliders)
            return Failed(QStringLiteral("The calibration recording %1: %2").arg(DisplayName(options.calibrationRecording), outcome.refusal));
        // From here on sliders, not options.gain and options.fine, holds the values in force. The
        // session, the controls and the conditions line must all use it, or the report would state
        // other settings than those measured with.
        sliders = *outcome.sliders;
        calibrationText = CalibrationText({QString(), sliders, options.calibrationLevel, QDate::currentDate()});
    }
    auto recording = RecordingFile::open(options.recording, channel, false, error);
    if (!recording) return Failed(error);
    // Mixing the channels would halve a probe's level, or cancel it.
    if (recording->channels() > 1 && options.channel == 0)
        return Failed(QStringLiteral("The recording %1 has %2 channels. Choose the probe's channel with --channel N (1 to %2).")
                    .arg(DisplayName(options.recording))
                    .arg(recording->channels()));
    // These are read now because recording is empty once it has been moved into the device.
    const std::int64_t frames = recording->frames();
    const int sourceRate = recording->sampleRate();
    const int channels = recording->channels();
    QStringList remarks;
    if (!calibrationText.isEmpty())
        remarks.append(QStringLiteral("%1: Input Gain %2, Fine Calib. %3")
                           .arg(calibrationText, QString::number(sliders.inputGain, 'f', 2), QString::number(sliders.fineCal, 'f', 2)));
    if (const QString conversion = recording->conversionNotice(); !conversion.isEmpty()) remarks.append(conversion);
    if (const QString damaged = recording->damagedHeaderNotice(); !damaged.isEmpty()) remarks.append(damaged);
    if (recording->truncated()) remarks.append(QStringLiteral("the recording is truncated"));
    // Owned by the device below; samples that are not numbers are counted as they are read.
    const RecordingFile& file = *recording;
    // Tested before the run, so that a long recording is not measured for a file that cannot be
    // written.
    for (const QString& path : {options.output, options.exportFile, options.report})
        if (!path.isEmpty())
            if (QString problem = CannotWrite(path); !problem.isEmpty()) return Failed(problem);

    auto device = std::make_unique<SteppedDevice>(ReplayDeviceName(options.recording, channel, channels), std::move(recording));
    SteppedDevice& input = *device;
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::move(device));
    RecordingEngine engine(std::move(devices));

    PlainStopSwitch stop;
    PlainRefreshTimer timer;
    PlainGainSlider gain;
    gain.level = sliders.inputGain;
    ToolNotifier notifier;
    MeasuringSession session(engine, {stop, timer, gain}, notifier);
    session.resetTable();
    // Both are references into the session, so they show what each tick has changed.
    LevelTable& table = session.table();
    const MeasurementState& state = session.state();
    if (!options.startTable.isEmpty())
        if (const FileOutcome loaded = LoadStringGrid(table, options.startTable); !loaded.ok()) return Failed(loaded.warning);
    session.setRecShift(options.shift);
    session.recognition().setWindow(options.window);
    // No graph: nobody looks at it.
    session.setViewSizes(QSize(), kDesignedScopeSize, kDesignedSpectrumSize);

    AudioCapture& capture = session.capture();
    capture.AudioInputIdx = 0;
    capture.AudioInputName = input.name();
    capture.BuildInputDeviceMenu(false);
    // The switch being on after the device was chosen means that recording did not start. The
    // notifier's message gives the reason if there is one.
    if (stop.on) return Failed(notifier.first.isEmpty() ? QStringLiteral("The recording could not be started.") : notifier.first);
    session.setSourceRate(sourceRate);
    session.setReportDetails(options.details);
    const Controls controls{static_cast<float>(sliders.fineCal), options.shift, true, sliders.inputGain};

    std::set<int> measured;
    // Rounded up so that the tail is measured too: 10000 frames give 12645 / 2646 = 4 ticks, the
    // last with 10000 - 7938 = 2062 samples. A recording without frames gives no ticks and ends in
    // the refusal for no tonewheel.
    const std::int64_t ticks = (frames + kSamplesPerTick - 1) / kSamplesPerTick;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        // The samples go in before the tick that measures them. Both arguments of std::min must
        // have one type, hence the 64-bit tick and constant.
        input.advance(static_cast<std::size_t>(std::min(kSamplesPerTick, frames - tick * kSamplesPerTick)));
        session.tick(controls);
        session.afterTick();
        // A set, because a tonewheel held for many ticks is to be listed once, and in ascending
        // order.
        if (state.LevelValid) measured.insert(state.DetectedTonewheel);
        if (progress) progress(tick + 1, ticks);
    }
    // Even a warning fails the run, and this is tested before anything is written.
    if (!notifier.first.isEmpty()) return Failed(notifier.first);
    if (measured.empty())
        return Failed(QStringLiteral("No tonewheel was recognised in the recording %1. Nothing was written.").arg(DisplayName(options.recording)));

    MeasureResult result;
    // Asked for only after the loop, since the count grows while samples are read.
    result.notice = file.silencedNotice();
    result.remarks = remarks;
    // The tonewheel number is also the row number. With 80 rows, tonewheel 79 is the last to get a
    // row, and 80 goes to notWritten.
    for (int tonewheel : measured) {
        if (tonewheel < table.rowCount())
            result.rows.push_back({tonewheel, NoteName(tonewheel), table.cell(ColLevel, tonewheel), table.cell(ColDistort, tonewheel)});
        else
            result.notWritten.push_back(tonewheel);
    }
    if (result.rows.empty())
        return Failed(QStringLiteral("The table %1 has no row for the tonewheels measured (%2). Nothing was written.")
                    .arg(DisplayName(options.startTable), FormatTonewheelRanges(result.notWritten)));

    // The functions write to the path they are passed, not to the one in options. They hold
    // references to locals, so they must be run before this function returns.
    std::vector<OutputFile> outputs = {{options.output, [&table](const QString& path) { return SaveStringGrid(table, path); }}};
    if (!options.exportFile.isEmpty())
        outputs.push_back({options.exportFile, [&table](const QString& path) { return ExportScaledLevels(table, path); }});
    const QString conditions = FormatConditionsLine({options.output, sliders.inputGain, sliders.fineCal, options.shift, calibrationText});
    if (!options.report.isEmpty())
        outputs.push_back({options.report, [&](const QString& path) {
                               return session.writeReport(path, conditions, options.limits);
                           }});
    if (QString problem = WriteAllOrNone(outputs); !problem.isEmpty()) return Failed(problem);
    return result;
}

// Lists the gaps from 1 to kMeasuredTonewheels: with rows for 1, 2 and 5 these are 3, 4 and all
// from 6 up. The order of the rows and duplicates do not matter.
QString NotMeasuredRanges(const std::vector<MeasuredRow>& measured) {
    std::set<int> done;
    for (const MeasuredRow& row : measured) done.insert(row.tonewheel);
    std::vector<int> missing;
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel)
        if (done.count(tonewheel) == 0) missing.push_back(tonewheel);
    return FormatTonewheelRanges(std::move(missing));
}

}  // namespace ws
