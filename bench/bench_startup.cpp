// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window as the program runs it with --demo: from the window's
// construction (the whole start-up sequence) to the end of the first acquisition tick, which the
// 60 ms refresh timer runs; as counters the construction alone, and the first start of the
// process, which also plans the FFT and initialises PortAudio for the first time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>

#include "app/Vireo_Analyzer_main.h"
#include "bench/BenchMain.h"
#include "bench/CollectingNotifier.h"

namespace ws {
namespace {

void BM_StartupToFirstTick(benchmark::State& run) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    CollectingNotifier notifier;
    StartOptions options;
    options.demo = true;
    double constructionSeconds = 0.0;
    static double firstStartSeconds = 0.0;
    for (auto _ : run) {
        QElapsedTimer clock;
        clock.start();
        MainWindowServices services;
        services.notifier = &notifier;
        TForm12 window(options, std::move(services));
        constructionSeconds += clock.nsecsElapsed() / 1e9;
        // Queued, so the loop ends after the tick itself has run.
        QEventLoop loop;
        QObject::connect(&window.TimerRefresh, &QTimer::timeout, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (firstStartSeconds == 0.0) firstStartSeconds = seconds;
        run.SetIterationTime(seconds);
    }
    run.counters["construction_ms"] = benchmark::Counter(constructionSeconds * 1e3, benchmark::Counter::kAvgIterations);
    run.counters["first_start_ms"] = firstStartSeconds * 1e3;
    if (!notifier.messages.isEmpty()) run.SkipWithError(notifier.messages.join(QLatin1Char('\n')).toStdString().c_str());
}
BENCHMARK(BM_StartupToFirstTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv, {"--benchmark_repetitions=3"});
}
