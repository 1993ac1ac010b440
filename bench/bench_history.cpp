// An hour of measuring as the table's undo history sees it: 60000 acquisition ticks 60 ms apart
// over the 91 measured tonewheels, through the real tick and analysis, with the spectrum each
// tonewheel's sine gives. Two ways of working: a technician who holds the probe on each
// tonewheel for about 40 s, and one who sweeps the generator, about half a second a tonewheel
// (far more steps than the history keeps). Reports what the history holds at the end and what a
// tick's step costs, from its beginning to its end: the writes it records, and pushing or merging it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "bench/BenchMain.h"
#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/Spectrum4096.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

constexpr int kTicksPerHour = 60000;
constexpr int kMovingTicks = 8;  // the probe between two tonewheels: no steady signal

using Spectrum = std::array<float, kSpectrumBins>;

// Each measured tonewheel's sine with a few per cent of second and third harmonic.
std::vector<Spectrum> tonewheelSpectra() {
    Spectrum4096 transform;
    std::vector<Spectrum> spectra(kMeasuredTonewheels + 1);
    std::array<std::int16_t, kSampleCount> samples{};
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const double w = 2.0 * std::numbers::pi * TonewheelFreq[static_cast<size_t>(t)] / kSampleRate;
        for (int n = 0; n < kSampleCount; ++n)
            samples[static_cast<size_t>(n)] = static_cast<std::int16_t>(
                std::lround(8000.0 * (std::sin(w * n) + 0.04 * std::sin(2 * w * n) + 0.02 * std::sin(3 * w * n))));
        transform.compute(samples, spectra[static_cast<size_t>(t)]);
    }
    return spectra;
}

// The table as the tick sees it; times each outermost step from its beginning to its end.
class TimedSteps final : public LevelCells {
public:
    explicit TimedSteps(LevelTable& table) : table_(table) {}
    QString cell(int column, int row) const override { return table_.cell(column, row); }
    void setCell(int column, int row, const QString& text) override { table_.setCell(column, row, text); }
    void setDerivedCell(int column, int row, const QString& text) override { table_.setDerivedCell(column, row, text); }
    int gridRowCount() const override { return table_.gridRowCount(); }
    void setCurrentRow(int row) override { table_.setCurrentRow(row); }
    void setCurrentColumn(int column) override { table_.setCurrentColumn(column); }
    void beginStep(const QString& name, int mergeKey) override {
        if (depth_++ == 0) began_ = Clock::now();
        table_.beginStep(name, mergeKey);
    }
    void endStep() override {
        table_.endStep();
        if (--depth_ > 0) return;
        spent_ += Clock::now() - began_;
        ++steps_;
    }
    double microsecondsPerStep() const {
        return steps_ == 0 ? 0.0 : std::chrono::duration<double, std::micro>(spent_).count() / steps_;
    }

private:
    using Clock = std::chrono::steady_clock;
    LevelTable& table_;
    int depth_ = 0;
    Clock::time_point began_;
    Clock::duration spent_{};
    long steps_ = 0;
};

// run.range(0): ticks on one tonewheel before the probe moves on.
void BM_HourOfMeasuring(benchmark::State& run) {
    const std::vector<Spectrum> spectra = tonewheelSpectra();
    const int ticksPerTonewheel = static_cast<int>(run.range(0));
    for (auto _ : run) {
        MeasurementState state;
        LevelTable table(state);
        table.resetToDefault();
        table.history().clear();
        TimedSteps timed(table);
        QImage spectrumBitmap = makeViewBitmap(483, 238);
        AcquisitionCycle cycle(state, timed, spectrumBitmap);
        int tick = 0;
        int valid = 0;
        cycle.CaptureAndDrawScope = [&] {
            // Up the generator and down again, the probe moving between tonewheels.
            const int visit = tick / (ticksPerTonewheel + kMovingTicks);
            const int round = visit / kMeasuredTonewheels;
            const int step = visit % kMeasuredTonewheels;
            const int tonewheel = round % 2 == 0 ? step + 1 : kMeasuredTonewheels - step;
            const bool moving = tick % (ticksPerTonewheel + kMovingTicks) >= ticksPerTonewheel;
            // The level and the harmonics wander a little from tick to tick, as measured ones do.
            const float wander = static_cast<float>(1.0 + 0.03 * std::sin(tick * 0.7) * std::cos(tick * 0.13));
            state.SpectrumData = spectra[static_cast<size_t>(tonewheel)];
            for (float& magnitude : state.SpectrumData)
                if (magnitude < 0.01f) magnitude *= wander;
            state.InputLevel = 4000.0 * wander;
            state.SignalStable = !moving;
        };
        const auto began = std::chrono::steady_clock::now();
        for (tick = 0; tick < kTicksPerHour; ++tick) valid += cycle.TimerRefreshTimer(Controls{}).Valid ? 1 : 0;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

        size_t bytes = 0;
        const QUndoStack& history = table.history();
        for (int i = 0; i < history.count(); ++i) {
            const auto* change = static_cast<const TableChange*>(history.command(i));
            bytes += sizeof(TableChange) + change->heldBytes() + static_cast<size_t>(change->text().capacity()) * sizeof(QChar);
        }
        run.counters["history_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
        run.counters["steps_kept"] = history.count();
        run.counters["valid_ticks"] = valid;
        run.counters["step_us"] = timed.microsecondsPerStep();
        run.counters["tick_us"] = seconds * 1e6 / kTicksPerHour;
    }
}
// 667 ticks are 40 s; 8 ticks about half a second.
BENCHMARK(BM_HourOfMeasuring)->Arg(667)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
