// SPDX-License-Identifier: GPL-3.0-or-later
// wheelsight-measure over a 5-minute sweep of all 91 tonewheels (3.3 s each, with harmonics and a
// neighbour leaking in), with the generator report (--report, which analyses every tonewheel's
// longest steady stretch) against without it (target: under 2 times). The time is the tool's CPU
// time, user and system, as the process ends.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/resource.h>

#include <cmath>
#include <numbers>

#include "bench/BenchMain.h"
#include "measurement/Tonewheels.h"
#include "tests/WavFile.h"

namespace ws {
namespace {

constexpr double kSweepSeconds = 300.0;

// RUSAGE_CHILDREN is a running total over children that have ended and been waited for, so a
// running tool adds nothing yet, and one run's cost is the difference between two readings.
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<short> Sweep() {
    // Cut to whole samples: 300 / 91 * 44100 gives 145384, about 3.3 s.
    const auto perTonewheel = static_cast<std::size_t>(kSweepSeconds / kMeasuredTonewheels * 44100);
    std::vector<short> samples;
    samples.reserve(perTonewheel * kMeasuredTonewheels);
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const double f = TonewheelFreq[static_cast<size_t>(t)];
        // The last tonewheel has no measured one above it, so 91 takes 90 as its neighbour; the
        // others take the next one up.
        const double neighbour = TonewheelFreq[static_cast<size_t>(t == kMeasuredTonewheels ? t - 1 : t + 1)];
        for (std::size_t n = 0; n < perTonewheel; ++n) {
            // Time restarts at 0 for each tonewheel, so every stretch begins at a zero of its
            // sine.
            const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / 44100;
            // The parts add up to at most 8000 * 1.06 = 8480, well inside the range of a short.
            const double v = 8000.0 * (std::sin(f * x) + 0.03 * std::sin(2 * f * x) + 0.02 * std::sin(3 * f * x) +
                                       0.01 * std::sin(neighbour * x));
            samples.push_back(static_cast<short>(std::lround(v)));
        }
    }
    return samples;
}

void BM_MeasureToolFiveMinuteSweep(benchmark::State& run) {
    const bool report = run.range(0) != 0;
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("sweep.wav"));
    // Written once, ahead of the timed loop, so making the sweep is not measured.
    if (!writeWav(wav, 44100, 1, Sweep())) {
        run.SkipWithError("the sweep could not be written");
        return;
    }
    QStringList arguments{wav, QStringLiteral("-o"), dir.filePath(QStringLiteral("out.vra"))};
    if (report) arguments << QStringLiteral("--report") << dir.filePath(QStringLiteral("report.csv"));
    for (auto _ : run) {
        const double before = ChildrenCpuSeconds();
        QProcess tool;
        tool.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), arguments);
        // Waiting also reaps the process, without which its CPU time would be missing from the
        // second reading. The limit is 10 minutes.
        if (!tool.waitForFinished(600000) || tool.exitCode() != 0) {
            run.SkipWithError(tool.readAllStandardError().toStdString().c_str());
            return;
        }
        run.SetIterationTime(ChildrenCpuSeconds() - before);
    }
}
// Manual time makes the tool's CPU seconds the reported time; the benchmark's own process mostly
// just waits.
BENCHMARK(BM_MeasureToolFiveMinuteSweep)->ArgName("report")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
