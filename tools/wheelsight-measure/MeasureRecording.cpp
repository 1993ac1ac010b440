#include "MeasureRecording.h"

#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <set>

#include "common/Notifier.h"
#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/AudioCapture.h"
#include "measurement/CaptureStep.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/RecordingFile.h"
#include "table/LevelColumnFiles.h"
#include "table/LevelTable.h"
#include "table/TableFiles.h"

namespace ws {

namespace {

constexpr std::int64_t kSamplesPerTick = 2646;  // 60 ms at 44100 per second
constexpr int kScopeWidth = 258, kScopeHeight = 180;
constexpr int kSpectrumWidth = 483, kSpectrumHeight = 238;

// The main window's controls, without a window.
struct ToolStopSwitch final : StopSwitch {
    bool on = true;
    bool isChecked() const override { return on; }
    void setChecked(bool value) override { on = value; }
};
struct ToolTimer final : RefreshTimer {
    void setEnabled(bool) override {}
};
struct ToolGainSlider final : GainSlider {
    double level;
    explicit ToolGainSlider(double value) : level(value) {}
    double value() const override { return level; }
};
// Keeps the first message; the run fails with it.
struct ToolNotifier final : Notifier {
    QString first;
    void showWarning(const QString& text) override { keep(text); }
    void showError(const QString& text) override { keep(text); }
    void keep(const QString& text) {
        if (first.isEmpty()) first = text;
    }
};

// Whether path can be written, checked without touching it: a save is begun and abandoned.
QString CannotWrite(const QString& path) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.cancelWriting();
        return {};
    }
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
}

}  // namespace

MeasureResult MeasureRecording(const MeasureOptions& options, const std::function<void(std::int64_t, std::int64_t)>& progress) {
    QString error;
    auto recording = RecordingFile::open(options.recording, false, error);
    if (!recording) return {error, {}};
    const std::int64_t frames = recording->frames();
    const QString notice = recording->silencedNotice();
    for (const QString& path : {options.output, options.exportFile})
        if (!path.isEmpty())
            if (QString problem = CannotWrite(path); !problem.isEmpty()) return {problem, {}};

    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    if (!options.startTable.isEmpty())
        if (const FileOutcome loaded = LoadStringGrid(table, options.startTable); !loaded.ok()) return {loaded.warning, {}};
    // As at the program's start: tonewheel 1 selected and the Scaled column recomputed.
    state.SelectedTonewheel = 1;
    state.RescalePending = true;

    auto device = std::make_unique<SteppedDevice>(ReplayDeviceName(options.recording), std::move(recording));
    SteppedDevice& input = *device;
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::move(device));
    RecordingEngine engine(std::move(devices));

    ToolStopSwitch stop;
    ToolTimer timer;
    const ToolGainSlider gain(options.gain);
    ToolNotifier notifier;
    AudioCapture capture(engine, state, stop, timer, gain, notifier);
    capture.AudioInputIdx = 0;
    capture.AudioInputName = input.name();
    capture.BuildInputDeviceMenu(false);
    if (stop.on) return {notifier.first.isEmpty() ? QStringLiteral("The recording could not be started.") : notifier.first, {}};

    QImage scopeBitmap = makeViewBitmap(kScopeWidth, kScopeHeight);
    QImage spectrumBitmap = makeViewBitmap(kSpectrumWidth, kSpectrumHeight);
    CaptureStep step(engine, state, stop, notifier, scopeBitmap);
    AcquisitionCycle cycle(state, table, spectrumBitmap);
    cycle.CaptureAndDrawScope = [&step] { step.CaptureAndDrawScope(); };
    const Controls controls{static_cast<float>(options.fine), options.shift, true};

    std::set<int> measured;
    const std::int64_t ticks = (frames + kSamplesPerTick - 1) / kSamplesPerTick;
    for (std::int64_t tick = 0; tick < ticks; ++tick) {
        input.advance(static_cast<std::size_t>(std::min(kSamplesPerTick, frames - tick * kSamplesPerTick)));
        cycle.TimerRefreshTimer(controls);
        if (state.LevelValid) measured.insert(state.DetectedTonewheel);
        if (progress) progress(tick + 1, ticks);
    }
    if (!notifier.first.isEmpty()) return {notifier.first, {}};

    if (const FileOutcome saved = SaveStringGrid(table, options.output); !saved.ok()) return {saved.warning, {}};
    if (!options.exportFile.isEmpty())
        if (const FileOutcome exported = ExportScaledLevels(table, options.exportFile); !exported.ok()) return {exported.warning, {}};

    MeasureResult result;
    result.notice = notice;
    for (int tonewheel : measured)
        result.rows.push_back({tonewheel, NoteName(tonewheel), table.cell(ColLevel, tonewheel), table.cell(ColDistort, tonewheel)});
    return result;
}

}  // namespace ws
