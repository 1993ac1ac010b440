// SPDX-License-Identifier: GPL-3.0-or-later
// A working day of measuring, as fast as the machine runs: the measuring session without a window
// over a stepped generator, 60 ms of samples a tick, 8 hours of ticks. Every 5 minutes the
// technician sweeps the generator (each tonewheel about half a second, the probe lifted a quarter
// of a second between two); between sweeps they hold the probe on one tonewheel after another for
// 37 s each, lifting it for 5 s in between. The generator follows the mains' frequency, half a cent
// either way over minutes, and carries a little noise, so the readings wander as measured ones do. The recovery file is kept
// as the program keeps it (its timer runs on the wall clock, so it is written every 2 s of this
// run, far more often than a real day would write it).
//
// The day runs once; at hour 0 (after its first minute), hours 1, 4 and 8 it stops and counts
// what the day holds: resident memory, the recovery file, the run record (and the bins of
// readings a tonewheel holds on average) and the undo history (its steps, and the run histories
// they keep, each shared one counted once). Then it times the next ticks of the day and one
// recovery write, whose counters are those of the day after those ticks (some minutes later).
// Not in ctest: a day takes minutes.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <numbers>
#include <unistd.h>
#include <unordered_set>

#include "bench/BenchMain.h"
#include "bench/CollectingNotifier.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/SimulatedGenerator.h"
#include "session/MeasuringSession.h"

namespace ws {
namespace {

constexpr std::size_t kTickSamples = 2646;  // 60 ms
constexpr std::int64_t kTicksPerMinute = 1000;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kSweepEvery = 5 * kTicksPerMinute;
constexpr int kSweepTicks = 8;   // on each tonewheel
constexpr int kLiftedTicks = 4;  // between two tonewheels of a sweep
constexpr int kHoldTicks = 620;  // 37 s
constexpr int kHoldLiftedTicks = 80;

// The probe on one tonewheel (0: lifted, a little noise only), drifting by cents.
class ProbedGenerator final : public SampleGenerator {
public:
    void probe(int tonewheel, double cents) {
        if (tonewheel == tonewheel_ && std::abs(cents - cents_) < 0.01) return;
        tonewheel_ = tonewheel;
        cents_ = cents;
        if (tonewheel == 0) return;
        tone_ = SimulatedGenerator::toneOf(tonewheel);
        const double step = 2.0 * std::numbers::pi * tone_.frequency * std::exp2(cents / 1200.0) / kSampleRate;
        stepSine_ = std::sin(step);
        stepCosine_ = std::cos(step);
    }

    void render(float* out, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i) {
            noise_ = noise_ * 1664525u + 1013904223u;
            const double hiss = 0.002 * (static_cast<double>(noise_ >> 8) / 8388608.0 - 1.0);
            if (tonewheel_ == 0) {
                out[i] = static_cast<float>(hiss);
                continue;
            }
            // sin 2x and sin 3x from sin x and cos x: no sine a sample.
            const double s = sine_, c = cosine_;
            out[i] = static_cast<float>(tone_.amplitude * (s + tone_.second * 2.0 * s * c + tone_.third * (3.0 * s - 4.0 * s * s * s)) + hiss);
            sine_ = s * stepCosine_ + c * stepSine_;
            cosine_ = c * stepCosine_ - s * stepSine_;
        }
        // The turning keeps its length: rounding would let the tone swell or fade over a day.
        const double length = std::hypot(sine_, cosine_);
        sine_ /= length;
        cosine_ /= length;
    }

private:
    int tonewheel_ = -1;
    double cents_ = 0.0;
    SimulatedGenerator::Tone tone_{};
    double sine_ = 0.0, cosine_ = 1.0, stepSine_ = 0.0, stepCosine_ = 1.0;
    std::uint32_t noise_ = 35;
};

// Cents the generator runs off its pitch at a tick of the day: its synchronous motor follows the
// mains, whose frequency wanders by up to 0.03 % over minutes.
double MainsDrift(std::int64_t tick) {
    const double minutes = static_cast<double>(tick) / kTicksPerMinute;
    return 0.3 * std::sin(2.0 * std::numbers::pi * minutes / 13.0) + 0.2 * std::sin(2.0 * std::numbers::pi * minutes / 47.0);
}

// The tonewheel under the probe at a tick of the day; 0 while it is lifted.
int ProbedTonewheel(std::int64_t tick) {
    const std::int64_t period = tick / kSweepEvery;
    const std::int64_t inPeriod = tick % kSweepEvery;
    constexpr std::int64_t sweep = kMeasuredTonewheels * (kSweepTicks + kLiftedTicks);
    if (inPeriod < sweep) {
        const std::int64_t onOne = inPeriod % (kSweepTicks + kLiftedTicks);
        return onOne < kSweepTicks ? static_cast<int>(inPeriod / (kSweepTicks + kLiftedTicks)) + 1 : 0;
    }
    const std::int64_t hold = (inPeriod - sweep) / (kHoldTicks + kHoldLiftedTicks);
    if ((inPeriod - sweep) % (kHoldTicks + kHoldLiftedTicks) >= kHoldTicks) return 0;
    return static_cast<int>((period * 7 + hold) * 37 % kMeasuredTonewheels) + 1;
}

class WorkingDay {
    // Set while engine is made, so before it.
    SteppedDevice* input_ = nullptr;        // owned by engine
    ProbedGenerator* generator_ = nullptr;  // owned by input_

public:
    WorkingDay()
        : engine([this] {
              auto generator = std::make_unique<ProbedGenerator>();
              generator_ = generator.get();
              auto device = std::make_unique<SteppedDevice>(QStringLiteral("probe"), std::move(generator));
              input_ = device.get();
              std::vector<std::unique_ptr<DeviceSource>> devices;
              devices.push_back(std::move(device));
              return devices;
          }()) {
        session.resetTable();
        session.setViewSizes(QSize(), kDesignedScopeSize, kDesignedSpectrumSize);
        session.start(SessionStart{nullptr, folder.path()});
        engine.recordInit(0);
        engine.recordSetInput(kMasterInput, kInputOn, 0.8f);
        session.state().RecordChannel = engine.recordStart(kSampleRate, kRecordChannels, kRecordFlags);
        stop.on = false;
        timer.enabled = true;
    }

    void tick() {
        // The generator belongs to the device; the probe moves between its blocks.
        generator_->probe(ProbedTonewheel(ticks_), MainsDrift(ticks_));
        input_->advance(kTickSamples);
        session.tick(Controls{});
        if (session.hasWorkAfterTick()) session.afterTick();
        if (++ticks_ % 16 == 0) QCoreApplication::processEvents();
    }
    void runUntil(std::int64_t ticks) {
        while (ticks_ < ticks) tick();
    }

    // What the day holds now.
    void count(benchmark::State& run) {
        session.recovery()->writeNow();
        run.counters["rss_MB"] = static_cast<double>(residentBytes()) / (1024.0 * 1024.0);
        run.counters["recovery_KB"] = static_cast<double>(QFileInfo(session.recovery()->filePath()).size()) / 1024.0;
        run.counters["record_KB"] = static_cast<double>(session.runRecord().heldBytes()) / 1024.0;
        run.counters["history_MB"] = static_cast<double>(historyBytes()) / (1024.0 * 1024.0);
        run.counters["steps"] = session.table().history().count();
        run.counters["measured"] = session.runRecord().measuredCount();
        run.counters["bins"] = averageBins();
        if (!notifier.messages.isEmpty()) run.SkipWithError(notifier.messages.join(QLatin1Char('\n')).toStdString().c_str());
    }

    QTemporaryDir folder;  // outlives the session, which keeps its lock there
    PlainStopSwitch stop;
    PlainRefreshTimer timer;
    PlainGainSlider gain;
    CollectingNotifier notifier;
    RecordingEngine engine;
    MeasuringSession session{engine, {stop, timer, gain}, notifier};

private:
    static size_t residentBytes() {
        long size = 0, resident = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr) return 0;
        const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
        std::fclose(statm);
        return read == 2 ? static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
    }
    // The bins of readings a tonewheel holds, on average over all of them.
    double averageBins() const {
        size_t bins = 0;
        for (int t = 1; t <= kMeasuredTonewheels; ++t) bins += session.runRecord().history(t).frequencies.bins().size();
        return static_cast<double>(bins) / kMeasuredTonewheels;
    }
    size_t historyBytes() {
        const QUndoStack& history = session.table().history();
        std::unordered_set<const void*> counted;
        size_t bytes = 0;
        for (int i = 0; i < history.count(); ++i) {
            const auto* change = static_cast<const TableChange*>(history.command(i));
            bytes += sizeof(TableChange) + change->heldBytes() + static_cast<size_t>(change->text().capacity()) * sizeof(QChar) +
                     change->runHistoryBytes(counted);
        }
        return bytes;
    }

    std::int64_t ticks_ = 0;
};

// Made by main once the application is there, gone before it.
std::unique_ptr<WorkingDay> TheDay;
WorkingDay& Day() { return *TheDay; }

std::int64_t DayTicks(std::int64_t hour) { return hour == 0 ? kTicksPerMinute : hour * kTicksPerHour; }

// What the day holds at the hour, then the next ticks of the day, timed.
void BM_Tick(benchmark::State& run) {
    WorkingDay& day = Day();
    day.runUntil(DayTicks(run.range(0)));
    day.count(run);
    for (auto _ : run) day.tick();
}

void BM_RecoveryWrite(benchmark::State& run) {
    WorkingDay& day = Day();
    day.runUntil(DayTicks(run.range(0)));
    for (auto _ : run) day.session.recovery()->writeNow();
    day.count(run);
}

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Hour by hour, the tick and the write at each: the day only runs forward.
    for (const int hour : {0, 1, 4, 8}) {
        benchmark::RegisterBenchmark("WorkingDay/tick", ws::BM_Tick)->Arg(hour)->ArgName("hour")->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("WorkingDay/recovery_write", ws::BM_RecoveryWrite)
            ->Arg(hour)
            ->ArgName("hour")
            ->Unit(benchmark::kMicrosecond);
    }
    ws::TheDay = std::make_unique<ws::WorkingDay>();
    const int result = ws::RunBenchmarks(argc, argv, {"--benchmark_min_time=2"});
    ws::TheDay.reset();
    return result;
}
