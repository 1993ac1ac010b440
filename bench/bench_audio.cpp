// SPDX-License-Identifier: GPL-3.0-or-later
// The capture step and the whole acquisition tick on a live recording engine, fed in real time
// by the simulated tonewheel generator, whose samples are computed on the measuring thread as
// they come due; and one second of the simulated generator's samples. Ten repetitions unless
// the command line says otherwise.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/BenchMain.h"
#include "common/Notifier.h"
#include "common/QPainterCanvas.h"
#include "session/MeasuringSession.h"
#include "measurement/CaptureStep.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/SimulatedGenerator.h"
#include "table/LevelTable.h"

namespace {

using namespace ws;

struct SilentNotifier final : Notifier {
    void showWarning(const QString&) override {}
    void showError(const QString&) override {}
};
struct OffSwitch final : StopSwitch {
    bool on = false;
    bool isChecked() const override { return on; }
    void setChecked(bool value) override { on = value; }
};

void BM_SimulatedGeneratorOneSecond(benchmark::State& run) {
    SimulatedGenerator generator;
    std::vector<float> block(kCaptureBlock);
    for (auto _ : run) {
        for (int i = 0; i < kSampleRate / static_cast<int>(kCaptureBlock); ++i) generator.render(block.data(), block.size());
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_SimulatedGeneratorOneSecond)->Unit(benchmark::kMicrosecond);

// The simulated generator as the one device of an engine, delivering in real time.
std::vector<std::unique_ptr<DeviceSource>> simulatedDevice() {
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::make_unique<PacedDevice>(QStringLiteral("simulated"), std::make_unique<SimulatedGenerator>()));
    return devices;
}

// A recording engine recording from the simulated generator, with the capture step on it.
struct LiveCapture {
    RecordingEngine engine{simulatedDevice()};
    MeasurementState state;
    OffSwitch stop;
    SilentNotifier notifier;
    QImage scopeBitmap = makeViewBitmap(258, 180);
    CaptureStep step{engine, state, stop, notifier, scopeBitmap};

    LiveCapture() {
        engine.recordInit(0);
        engine.recordSetInput(kMasterInput, kInputOn, 0.8f);
        state.RecordChannel = engine.recordStart(44100, 1, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a full block recorded
    }
};

void BM_CaptureStep(benchmark::State& run) {
    LiveCapture live;
    for (auto _ : run) {
        live.step.CaptureAndDrawScope();
        benchmark::DoNotOptimize(live.state.SignalStable);
    }
}
BENCHMARK(BM_CaptureStep)->Unit(benchmark::kMicrosecond);

// The session's tick, everything but the level graph redraw, which belongs to the graph's own
// benchmarks; its views drawn for a screen of their pixels and for one that scales them by the
// argument.
void BM_WholeTick(benchmark::State& run) {
    RecordingEngine engine{simulatedDevice()};
    PlainStopSwitch stop;
    PlainRefreshTimer timer;
    PlainGainSlider gain;
    SilentNotifier notifier;
    MeasuringSession session(engine, {stop, timer, gain}, notifier);
    session.resetTable();
    session.setViewSizes(QSize(), kDesignedScopeSize, kDesignedSpectrumSize, static_cast<qreal>(run.range(0)));
    session.capture().AudioInputIdx = 0;
    session.capture().AudioInputName = QStringLiteral("simulated");
    session.capture().BuildInputDeviceMenu(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a full block recorded
    const Controls controls;
    for (auto _ : run) benchmark::DoNotOptimize(session.tick(controls).Valid);
}
BENCHMARK(BM_WholeTick)->ArgName("pixelRatio")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv, {"--benchmark_repetitions=10", "--benchmark_report_aggregates_only=true"});
}
