// SPDX-License-Identifier: GPL-3.0-or-later
// One second of measuring as the program does it: the main window recording from the simulated
// tonewheel generator, 17 acquisition ticks 60 ms apart, each followed by the painting it causes
// (offscreen). Paced in real time, so that every tick finds new samples and every view has
// something new to draw, as in the running program; ticks run back to back would find the
// same block again and draw nothing. The CPU time is that of the user-interface thread, which
// also computes the generator's samples; the waiting between ticks is not counted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "app/Vireo_Analyzer_main.h"
#include "bench/BenchMain.h"
#include "bench/CollectingNotifier.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/SimulatedGenerator.h"

namespace ws {
namespace {

constexpr int kTicksPerSecond = 17;
constexpr int kTickMilliseconds = 60;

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
    QEventLoop loop;
    for (auto _ : run) {
        for (int tick = 0; tick < kTicksPerSecond; ++tick) {
            QTimer::singleShot(kTickMilliseconds, &loop, &QEventLoop::quit);
            loop.exec();
            window.TimerRefreshTimer();
            QApplication::processEvents();
            valid += window.state().LevelValid ? 1 : 0;
        }
    }
    run.counters["valid_ticks"] = benchmark::Counter(valid, benchmark::Counter::kAvgIterations);
    if (!notifier.messages.isEmpty()) run.SkipWithError(notifier.messages.join(QLatin1Char('\n')).toStdString().c_str());
}
// Repeated by wall time: a second of measuring takes a second.
BENCHMARK(BM_OneSecondOfMeasuring)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv, {"--benchmark_repetitions=5", "--benchmark_min_time=3"});
}
