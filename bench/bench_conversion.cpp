// SPDX-License-Identifier: GPL-3.0-or-later
// What bringing other rates to 44100 per second costs: the converter on one second of a
// device's 20 ms blocks at 48000 and 96000 (target: under 2 ms of CPU a second of audio), and
// the measuring tool on a five-minute sweep recorded at 48000 against the same at 44100
// (target: under 1.5 times as long).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <sndfile.h>
#include <vector>

#include "bench/BenchMain.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/SampleRateConverter.h"

namespace {

using namespace ws;

void BM_ConvertOneSecond(benchmark::State& run) {
    const int rate = static_cast<int>(run.range(0));
    const std::size_t block = static_cast<std::size_t>(rate / 50);
    SampleRateConverter converter(rate, block);
    std::vector<float> input(block);
    for (std::size_t n = 0; n < block; ++n) input[n] = 0.3f * std::sin(0.05f * static_cast<float>(n));
    for (auto _ : run)
        for (int i = 0; i < 50; ++i) benchmark::DoNotOptimize(converter.convert(input.data(), input.size()).data());
}
BENCHMARK(BM_ConvertOneSecond)->Arg(48000)->Arg(96000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Five minutes of tonewheels 1 to 91 in turn, each for 2.5 s then 0.8 s of silence, 16-bit.
QString sweepFile(const QTemporaryDir& dir, int rate) {
    const QString path = dir.filePath(QStringLiteral("sweep%1.wav").arg(rate));
    if (QFile::exists(path)) return path;
    std::vector<short> samples;
    samples.reserve(static_cast<std::size_t>(300 * rate));
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) {
        const double f = TonewheelFreq[static_cast<std::size_t>(tonewheel)];
        for (int n = 0; n < rate * 5 / 2; ++n) samples.push_back(static_cast<short>(std::lround(4000 * std::sin(2 * std::numbers::pi * f * n / rate))));
        samples.insert(samples.end(), static_cast<std::size_t>(rate * 4 / 5), 0);
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

const QTemporaryDir& sweeps() {
    static const QTemporaryDir dir;
    return dir;
}

void BM_MeasureToolFiveMinuteSweep(benchmark::State& run) {
    const QString recording = sweepFile(sweeps(), static_cast<int>(run.range(0)));
    const QString table = sweeps().filePath(QStringLiteral("out.vra"));
    for (auto _ : run) {
        QProcess tool;
        tool.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), {recording, QStringLiteral("-o"), table});
        if (!tool.waitForFinished(300000) || tool.exitCode() != 0) run.SkipWithError("wheelsight-measure failed");
    }
}
BENCHMARK(BM_MeasureToolFiveMinuteSweep)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
