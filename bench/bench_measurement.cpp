// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the per-tick measurement work: the 4096-point spectrum (and planning it), the analysis
// with its whole drawing into the designed 483 x 238 view, one whole acquisition tick with a
// supplied capture, which draws only what moves over the kept still parts, the run record of a
// valid tick (target: 20 us at most), and the report's analysis of a steady stretch.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "bench/BenchMain.h"
#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/RunRecord.h"
#include "measurement/Spectrum4096.h"
#include "measurement/SteadyToneAnalysis.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Tonewheel 46 at a quarter of full scale with a 3 % second and a 2 % third harmonic, and its
// spectrum: a tick that draws markers and writes harmonics.
struct PreparedInput {
    std::array<std::int16_t, kSampleCount> samples{};
    std::array<float, kSpectrumBins> spectrum{};

    explicit PreparedInput(Spectrum4096& fft) {
        const double f = TonewheelFreq[46];
        for (int n = 0; n < kSampleCount; ++n) {
            const double t = 2.0 * std::numbers::pi * f * n / kSampleRate;
            samples[static_cast<size_t>(n)] = static_cast<std::int16_t>(
                std::lround(8000.0 * (std::sin(t) + 0.03 * std::sin(2 * t) + 0.02 * std::sin(3 * t))));
        }
        fft.compute(samples, spectrum);
    }
};

void BM_Spectrum4096(benchmark::State& run) {
    Spectrum4096 fft;
    const PreparedInput input(fft);
    std::array<float, kSpectrumBins> magnitudes{};
    for (auto _ : run) {
        fft.compute(input.samples, magnitudes);
        benchmark::DoNotOptimize(magnitudes.data());
    }
}
BENCHMARK(BM_Spectrum4096)->Unit(benchmark::kMicrosecond);

// Start-up plans the transform once.
void BM_Spectrum4096Planning(benchmark::State& run) {
    for (auto _ : run) {
        Spectrum4096 fft;
        benchmark::DoNotOptimize(&fft);
    }
}
BENCHMARK(BM_Spectrum4096Planning)->Unit(benchmark::kMillisecond);

void BM_AnalyzeSpectrumWithDrawing(benchmark::State& run) {
    Spectrum4096 fft;
    const PreparedInput input(fft);
    MeasurementState state;
    state.SpectrumData = input.spectrum;
    QImage bitmap = makeViewBitmap(483, 238);
    for (auto _ : run) {
        QPainter painter(&bitmap);
        QPainterCanvas canvas(painter);
        AnalyzeSpectrum(canvas, bitmap.width(), bitmap.height(), state, true, 0, true);
        benchmark::DoNotOptimize(state.MeasuredFrequency);
    }
}
BENCHMARK(BM_AnalyzeSpectrumWithDrawing)->Unit(benchmark::kMicrosecond);

// A valid tick every time: the row of tonewheel 46 is written, the current cell moves there.
void BM_WholeTick(benchmark::State& run) {
    Spectrum4096 fft;
    const PreparedInput input(fft);
    MeasurementState state;
    state.SelectedTonewheel = 1;
    LevelTable table(state);
    table.resetToDefault();
    QImage spectrumBitmap = makeViewBitmap(483, 238);
    AcquisitionCycle cycle(state, table, spectrumBitmap);
    cycle.CaptureAndDrawScope = [&] {
        state.SampleBuffer = input.samples;
        state.SpectrumData = input.spectrum;
        state.InputLevel = 8000.0;
        state.SignalStable = true;
    };
    const Controls controls;
    for (auto _ : run) benchmark::DoNotOptimize(cycle.TimerRefreshTimer(controls).Valid);
    run.counters["valid"] = state.LevelValid ? 1 : 0;
}
BENCHMARK(BM_WholeTick)->Unit(benchmark::kMicrosecond);

// What a valid tick adds to the run record: its frequency, the clipping scan of the block and
// the 2646 samples it newly brought in, joined to the steady stretch. Every 25th tick fills 1.5 s,
// hands the stretch over and the record starts afresh.
void BM_RunRecordValidTick(benchmark::State& run) {
    Spectrum4096 fft;
    const PreparedInput input(fft);
    MeasurementState state;
    state.SampleBuffer = input.samples;
    state.DetectedTonewheel = 46;
    state.MeasuredFrequency = TonewheelFreq[46];
    RunRecord record;
    int ticks = 0;
    for (auto _ : run) {
        state.SamplePosition += 2646;
        record.addValidTick(state, 0.8);
        if (++ticks % 25 == 0) record.clear();
    }
}
BENCHMARK(BM_RunRecordValidTick)->Unit(benchmark::kMicrosecond);

// The report's analysis of one 1.5 s steady stretch (target: under 5 ms of CPU), its transform
// planned beforehand as the record's analyser keeps it: tonewheel 46 with a neighbour, and pedal
// tonewheel 1 with 16 harmonics, both under 50 Hz hum with its harmonics.
void BM_SteadyToneAnalysis(benchmark::State& run) {
    const int tonewheel = static_cast<int>(run.range(0));
    const double f = TonewheelFreq[static_cast<size_t>(tonewheel)], neighbour = TonewheelFreq[static_cast<size_t>(tonewheel + 1)];
    std::vector<std::int16_t> samples(static_cast<size_t>(kLongestAnalysis));
    for (size_t n = 0; n < samples.size(); ++n) {
        const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / kSampleRate;
        double v = std::sin(f * x) + 0.01 * std::sin(neighbour * x);
        for (int h = 2; h <= (tonewheel <= kPedalTonewheels ? 16 : 3); ++h) v += 0.03 * std::sin(h * f * x + h);
        for (int hum = 50; hum <= 1000; hum += 50) v += 0.003 * std::sin(hum * x + hum);
        samples[n] = static_cast<std::int16_t>(std::lround(8000.0 * v));
    }
    SteadyToneAnalyser analyser;
    analyser.analyse(samples.data(), samples.size(), tonewheel);
    double leakage = 0.0;
    for (auto _ : run) leakage = analyser.analyse(samples.data(), samples.size(), tonewheel)->leakageDb.value_or(0.0);
    run.counters["leakage_dB"] = leakage;
}
BENCHMARK(BM_SteadyToneAnalysis)->ArgName("tonewheel")->Arg(46)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    // Text drawing needs a GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
