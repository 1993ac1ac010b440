// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping the recovery file costs the user-interface thread: one write of a measured
// 97-row table and its run through QSaveFile (target: under 1 ms), and the text alone.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>

#include "bench/BenchMain.h"
#include "table/TableRecovery.h"

namespace ws {
namespace {

// A generator measured through: every cell of the 91 tonewheels written, each tonewheel held for
// 3 minutes of valid ticks.
struct MeasuredRun {
    MeasurementState state;
    LevelTable table{state};
    RunRecord run;

    MeasuredRun() {
        table.resetToDefault();
        for (int t = 1; t <= kMeasuredTonewheels; ++t) {
            for (int c = ColLevel; c < kTableColumns; ++c) table.setCell(c, t, QString::number(10.0 + t * 0.37 + c, 'f', 2));
            RunRecord::History history;
            // Held for minutes over a day, its readings wandering over 2 cents: a bin every 0.01 cents.
            for (int tick = 0; tick < 3000; ++tick)
                history.frequencies.add(TonewheelFreq[static_cast<size_t>(t)] * std::exp2(((tick * 37) % 201 - 100) * 0.01 / 1200.0));
            // A whole analysis for every tonewheel: the largest record a run keeps.
            ToneAnalysis analysis;
            analysis.samples = 66150;
            analysis.frequency = TonewheelFreq[static_cast<size_t>(t)] * 1.0001;
            analysis.cents = 0.17;
            analysis.harmonics = {1.5, 0.4, 0.2, 0.1, 0.05, 0.02};
            analysis.thd = 1.62;
            analysis.leakageDb = -52.3;
            analysis.leakageFrom = t > 48 ? t - 48 : t + 48;
            analysis.notResolved = {t + 12};
            history.longestStretch = analysis.samples;
            history.analysis = analysis;
            run.setHistory(t, history);
        }
    }
};

void BM_RecoveryWrite(benchmark::State& bench) {
    MeasuredRun measured;
    QTemporaryDir folder;
    TableRecovery recovery(measured.table, measured.run, folder.path());
    for (auto _ : bench) recovery.writeNow();
    QFile written(recovery.filePath());
    bench.counters["bytes"] = static_cast<double>(written.size());
}
BENCHMARK(BM_RecoveryWrite)->Unit(benchmark::kMicrosecond);

void BM_RecoveryText(benchmark::State& bench) {
    MeasuredRun measured;
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : bench) benchmark::DoNotOptimize(RecoveryText(measured.table, measured.run, now));
}
BENCHMARK(BM_RecoveryText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
