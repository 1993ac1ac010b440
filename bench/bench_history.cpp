// SPDX-License-Identifier: GPL-3.0-or-later
// An hour of measuring as the table's undo history sees it: 60000 acquisition ticks 60 ms apart
// over the 91 measured tonewheels, run once through the real tick and analysis with the spectrum
// each tonewheel's sine gives, and what each tick did to the table noted. Two ways of working: a
// technician who holds the probe on each tonewheel for about 40 s, and one who sweeps the
// generator, about half a second a tonewheel (more steps than the history keeps). The benchmark
// plays the noted calls into a fresh table: its time per tick is the table's share of a tick
// (storing the cells, recording them, pushing or merging the step), without the analysis and the
// formatting of the numbers; the counters say what the history holds after the hour.
#include <benchmark/benchmark.h>

#include <QApplication>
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

// What a tick did to the table, in order.
struct TableCall {
    enum class Kind { Begin, End, Set, Derived, Row, Column } kind;
    int column = 0;
    int row = 0;
    QString text;
};
using TickCalls = std::vector<TableCall>;

// The table as the tick sees it: passes every call on and notes those that change the table.
class NotedCalls final : public LevelCells {
public:
    explicit NotedCalls(LevelTable& table) : table_(table) {}
    std::vector<TickCalls> ticks;

    QString cell(int column, int row) const override { return table_.cell(column, row); }
    void setCell(int column, int row, const QString& text) override {
        note({TableCall::Kind::Set, column, row, text});
        table_.setCell(column, row, text);
    }
    void setDerivedCell(int column, int row, const QString& text) override {
        note({TableCall::Kind::Derived, column, row, text});
        table_.setDerivedCell(column, row, text);
    }
    int gridRowCount() const override { return table_.gridRowCount(); }
    void setCurrentRow(int row) override {
        note({TableCall::Kind::Row, 0, row, {}});
        table_.setCurrentRow(row);
    }
    void setCurrentColumn(int column) override {
        note({TableCall::Kind::Column, column, 0, {}});
        table_.setCurrentColumn(column);
    }
    void beginStep(const QString& name, int mergeKey) override {
        note({TableCall::Kind::Begin, mergeKey, 0, name});
        table_.beginStep(name, mergeKey);
    }
    void endStep() override {
        note({TableCall::Kind::End, 0, 0, {}});
        table_.endStep();
    }

private:
    void note(TableCall call) { ticks.back().push_back(std::move(call)); }
    LevelTable& table_;
};

void playInto(LevelTable& table, const TickCalls& calls) {
    for (const TableCall& call : calls) {
        switch (call.kind) {
        case TableCall::Kind::Begin:
            table.beginStep(call.text, call.column);
            break;
        case TableCall::Kind::End:
            table.endStep();
            break;
        case TableCall::Kind::Set:
            table.setCell(call.column, call.row, call.text);
            break;
        case TableCall::Kind::Derived:
            table.setDerivedCell(call.column, call.row, call.text);
            break;
        case TableCall::Kind::Row:
            table.setCurrentRow(call.row);
            break;
        case TableCall::Kind::Column:
            table.setCurrentColumn(call.column);
            break;
        }
    }
}

// The ticks of an hour up the generator and down again, ticksPerTonewheel on each tonewheel and
// the probe moving between them, as the real tick writes them.
std::vector<TickCalls> hourOfTicks(int ticksPerTonewheel) {
    const std::vector<Spectrum> spectra = tonewheelSpectra();
    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    NotedCalls noted(table);
    QImage spectrumBitmap = makeViewBitmap(483, 238);
    AcquisitionCycle cycle(state, noted, spectrumBitmap);
    int tick = 0;
    cycle.CaptureAndDrawScope = [&] {
        const int visit = tick / (ticksPerTonewheel + kMovingTicks);
        const int round = visit / kMeasuredTonewheels;
        const int step = visit % kMeasuredTonewheels;
        const int tonewheel = round % 2 == 0 ? step + 1 : kMeasuredTonewheels - step;
        // The level and the harmonics wander a little from tick to tick, as measured ones do.
        const float wander = static_cast<float>(1.0 + 0.03 * std::sin(tick * 0.7) * std::cos(tick * 0.13));
        state.SpectrumData = spectra[static_cast<size_t>(tonewheel)];
        for (float& magnitude : state.SpectrumData)
            if (magnitude < 0.01f) magnitude *= wander;
        state.InputLevel = 4000.0 * wander;
        state.SignalStable = tick % (ticksPerTonewheel + kMovingTicks) < ticksPerTonewheel;
    };
    for (tick = 0; tick < kTicksPerHour; ++tick) {
        noted.ticks.emplace_back();
        cycle.TimerRefreshTimer(Controls{});
    }
    return std::move(noted.ticks);
}

// What the history holds: its steps and their names.
size_t historyBytes(const QUndoStack& history) {
    size_t bytes = 0;
    for (int i = 0; i < history.count(); ++i) {
        const auto* change = static_cast<const TableChange*>(history.command(i));
        bytes += sizeof(TableChange) + change->heldBytes() + static_cast<size_t>(change->text().capacity()) * sizeof(QChar);
    }
    return bytes;
}

// run.range(0): ticks on one tonewheel before the probe moves on.
void BM_HourOfMeasuring(benchmark::State& run) {
    const std::vector<TickCalls> ticks = hourOfTicks(static_cast<int>(run.range(0)));
    for (auto _ : run) {
        run.PauseTiming();
        MeasurementState state;
        auto table = std::make_unique<LevelTable>(state);
        table->resetToDefault();
        table->history().clear();
        run.ResumeTiming();
        for (const TickCalls& tick : ticks) playInto(*table, tick);
        run.PauseTiming();
        run.counters["history_MB"] = static_cast<double>(historyBytes(table->history())) / (1024.0 * 1024.0);
        run.counters["steps_kept"] = table->history().count();
        table.reset();
        run.ResumeTiming();
    }
    run.counters["per_tick"] = benchmark::Counter(kTicksPerHour, benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}
// 667 ticks are 40 s; 8 ticks about half a second.
BENCHMARK(BM_HourOfMeasuring)->Arg(667)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return ws::RunBenchmarks(argc, argv);
}
