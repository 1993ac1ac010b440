// SPDX-License-Identifier: GPL-3.0-or-later
// One second of measuring as the program does it: the main window recording from the simulated
// tonewheel generator, 17 acquisition ticks 60 ms apart, each followed by the painting it causes
// (offscreen). Paced in real time, so that every tick finds new samples and every view has
// something new to draw, as in the running program; ticks run back to back would find the
// same block again and draw nothing. The CPU time is that of the user-interface thread, which
// also computes the generator's samples; the waiting between ticks is not counted.
//
// Twice: on a fresh start, and on a start that restores what a working day of measuring left
// (the run read every tonewheel as often as 8 hours of ticks do), so that the two stand side by
// side in one run of the machine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <numbers>
#include <random>

#include "app/Vireo_Analyzer_main.h"
#include "bench/BenchMain.h"
#include "bench/CollectingNotifier.h"
#include "common/WholeFileWriter.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/SimulatedGenerator.h"
#include "measurement/Tonewheels.h"
#include "table/RestoreQuestion.h"
#include "table/TableRecovery.h"

namespace ws {
namespace {

constexpr int kTicksPerSecond = 17;
constexpr int kTickMilliseconds = 60;

// The valid ticks 8 hours of measuring give each tonewheel: 480,000 ticks over 91.
constexpr int kDaysTicksPerTonewheel = 5300;

// What a working day leaves in the recovery folder: the default table and a run that read every
// tonewheel over the mains' half cent either way, with a little noise.
void LeaveADaysRun(const QString& folder) {
    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    RunRecord run;
    std::mt19937 random(8);
    std::normal_distribution<double> noise(0.0, 0.05);
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        RunRecord::History history;
        for (int tick = 0; tick < kDaysTicksPerTonewheel; ++tick) {
            const double cents = 0.5 * std::sin(2.0 * std::numbers::pi * tick / 700.0) + noise(random);
            history.frequencies.add(TonewheelFreq[static_cast<size_t>(t)] * std::exp2(cents / 1200.0));
        }
        run.setHistory(t, history);
    }
    QDir().mkpath(folder);
    const QString failed =
        WriteWholeFile(QDir(folder).filePath(QStringLiteral("unsaved-table.json")), RecoveryText(table, run, QDateTime::currentDateTime()));
    if (!failed.isEmpty()) qFatal("%s", qPrintable(failed));
}

class RestoreEverything final : public RestoreQuestion {
public:
    Answer ask(const QString&) override { return Answer::Restore; }
};

void BM_OneSecondOfMeasuring(benchmark::State& run) {
    const bool afterADay = run.range(0) != 0;
    QTemporaryDir home;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    // The recovery folder lies in the data folder: this run's own.
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    if (afterADay) LeaveADaysRun(RecoveryFolder());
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
    services.restoreQuestion = std::make_unique<RestoreEverything>();
    TForm12 window(StartOptions{}, std::move(services));
    if (afterADay && window.runRecord().tonewheel(1).validTicks < kDaysTicksPerTonewheel) {
        run.SkipWithError("the day's run was not restored");
        return;
    }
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
BENCHMARK(BM_OneSecondOfMeasuring)->ArgName("after_a_day")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv, {"--benchmark_repetitions=5", "--benchmark_min_time=3"});
}
