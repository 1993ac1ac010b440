// One second of measuring as the program does it: the main window recording from the simulated
// tonewheel generator, 17 acquisition ticks each followed by the painting it causes (offscreen).
// The CPU time is that of the user-interface thread; the generator's own thread is not counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "app/Vireo_Analyzer_main.h"
#include "bench/BenchMain.h"
#include "bench/CollectingNotifier.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/SimulatedGenerator.h"

namespace ws {
namespace {

constexpr int kTicksPerSecond = 17;  // 60 ms apart

void BM_OneSecondOfMeasuring(benchmark::State& run) {
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    {
        // The simulated generator, the engine's only device, is reselected at start-up.
        QSettings store{QLatin1String(kSettingsOrganization), QLatin1String(kSettingsApplication)};
        store.setValue(QStringLiteral("AudioInputIdx"), 0);
        store.setValue(QStringLiteral("AudioInputName"), SimulatedGeneratorName());
    }
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::make_unique<PacedDevice>(SimulatedGeneratorName(), std::make_unique<SimulatedGenerator>()));
    CollectingNotifier notifier;
    MainWindowServices services;
    services.notifier = &notifier;
    services.audio = std::make_unique<RecordingEngine>(std::move(devices));
    TForm12 window(StartOptions{}, std::move(services));
    // The benchmark runs the ticks itself; a block of samples is recorded first.
    window.TimerRefresh.stop();
    QThread::msleep(200);
    QApplication::processEvents();
    int valid = 0;
    for (auto _ : run) {
        for (int tick = 0; tick < kTicksPerSecond; ++tick) {
            window.TimerRefreshTimer();
            QApplication::processEvents();
            valid += window.state().LevelValid ? 1 : 0;
        }
    }
    run.counters["valid_ticks"] = benchmark::Counter(valid, benchmark::Counter::kAvgIterations);
    if (!notifier.messages.isEmpty()) run.SkipWithError(notifier.messages.join(QLatin1Char('\n')).toStdString().c_str());
}
BENCHMARK(BM_OneSecondOfMeasuring)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv, {"--benchmark_repetitions=5"});
}
