// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the valid ticks of this run measured of each tonewheel beyond the table's level and
// harmonics: frequency, clipping, and the analysis of its longest steady stretch. Kept beside
// the table for the generator report; the table itself stays as it is. Its size is set by the 91
// tonewheels, not by the ticks: a day of measuring keeps what its first minutes kept.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "measurement/FrequencyTally.h"
#include "measurement/MeasurementState.h"
#include "measurement/SteadyToneAnalysis.h"
#include "measurement/Tonewheels.h"

namespace ws {

// What a tonewheel was measured with: the input device, the sliders that scale its reading and
// the calibration they held.
struct TonewheelConditions {
    QString device;         // as the device menu names it
    double inputGain = 0.0; // "Input Gain"
    double fineCal = 0.0;   // "Fine Calib."
    QString calibration;    // CalibrationText while the sliders held it, else empty
    bool operator==(const TonewheelConditions&) const = default;
};

// One tonewheel's record, summed up over the valid ticks that measured it.
struct TonewheelRun {
    int validTicks = 0;
    std::optional<double> frequency;  // Hz: the analysis's; without one the median over the valid ticks (FrequencyTally)
    std::optional<double> cents;      // of that frequency from the nominal one, 1200 x log2(f / nominal)
    int sourceRate = kSampleRate;     // samples per second of the source its ticks came from; the lowest
    bool clipped = false;             // a sample of a valid tick's block reached 99 % of full scale
    int longestStretch = 0;           // samples, of the longest steady stretch collected (up to 1.5 s)
    // Of the longest steady stretch of 0.5 s or more; none when every stretch was shorter.
    std::optional<ToneAnalysis> analysis;
    std::optional<TonewheelConditions> conditions;  // of its latest valid tick; none when not told
};

// Valid ticks of one tonewheel in a row form a steady stretch: the samples each tick newly
// brought in, joined without gap or overlap. A stretch ends with the first tick that does not
// continue it, or at 1.5 s; the longest one of each tonewheel is analysed.
class RunRecord {
public:
    // What the valid ticks of one tonewheel gave.
    struct History {
        FrequencyTally frequencies;  // what its valid ticks read, Hz
        bool clipped = false;
        int longestStretch = 0;
        std::optional<ToneAnalysis> analysis;
        int sourceRate = 0;  // the lowest rate its valid ticks were recorded at; 0: none yet
        std::optional<TonewheelConditions> conditions = std::nullopt;  // of its latest valid tick
        // Bytes held, the object included.
        size_t heldBytes() const;
    };

    RunRecord();
    ~RunRecord();
    RunRecord(const RunRecord&) = delete;
    RunRecord& operator=(const RunRecord&) = delete;
    // A record read back from the recovery file moves into place; the record assigned to keeps
    // its WillChange and runs it for every tonewheel first.
    RunRecord(RunRecord&&) noexcept;
    RunRecord& operator=(RunRecord&&) noexcept;

    // One valid tick of state.DetectedTonewheel, after the analysis: reads MeasuredFrequency,
    // SampleBuffer and SamplePosition. volume is the recording volume the samples went through
    // (Input Gain / 125), so the input's full scale lies at 32768 x volume in the block.
    // User-interface thread; allocates only as FrequencyTally::add does, and to copy a history that
    // an undo step shares (a few hundred bytes).
    void addValidTick(const MeasurementState& state, double volume);
    // A tick that measured nothing: the steady stretch, if one was being collected, ends. Hands
    // it over for analysis without analysing it.
    void endStretch();
    // Whether a stretch waits for analyseFinished.
    bool hasFinishedStretch() const { return finished_.tonewheel != 0; }
    // Analyses the stretch handed over last, a few milliseconds: for after a tick, not inside it.
    void analyseFinished();
    // Ends the stretch and analyses it: everything collected so far counts.
    void finish();
    // Forgets every tonewheel: a new run begins. The source's rate stays.
    void clear();
    // Forgets one tonewheel (1 to 91): its level was written by hand, so what this run measured
    // of it no longer describes the table.
    void forget(int tonewheel);

    // The rate, in samples per second, at which the source of the following ticks records before
    // its conversion to 44100: a recording's own rate, or the rate a device runs at. What lies
    // above the converter's pass band of that rate is not in the samples, and the analysis leaves
    // it empty. A new rate ends the stretch being collected. 44100 until set.
    void setSourceRate(int rate);
    int sourceRate() const { return sourceRate_; }
    // What the following ticks are measured with; none until told.
    void setConditions(const TonewheelConditions& conditions) { conditions_ = conditions; }

    // Tonewheel 1 to 91; any other number gives an empty record.
    TonewheelRun tonewheel(int number) const;
    // Tonewheels 1 to 91 without a valid tick, in rising order.
    std::vector<int> missing() const;
    // Counted without a list: the status line asks every tick.
    int measuredCount() const;

    // Bytes the record holds beyond the object: its histories (shared ones counted whole) and the
    // stretches it collects.
    size_t heldBytes() const;

    // The ticks as recorded, for keeping a run in a file and taking it back: tonewheel 1 to 91.
    const History& history(int number) const;
    void setHistory(int number, const History& history);

    // A tonewheel's history as it is now, shared and never changed afterwards except by the
    // analysis of a stretch it measured: the undo history keeps these for the tonewheels a step
    // changed and puts them back with setHistoryRef. Null while the tonewheel has none.
    using HistoryRef = std::shared_ptr<const History>;
    HistoryRef historyRef(int number) const { return histories_[static_cast<size_t>(number)]; }
    void setHistoryRef(int number, HistoryRef history);
    // Runs before a tonewheel's history changes (its number), or before every one does (0, as
    // clear() does); the table's undo history uses it to note what a step is about to change.
    std::function<void(int tonewheel)> WillChange;

private:
    struct Stretch {
        int tonewheel = 0;          // 0: none
        std::uint64_t end = 0;      // SamplePosition of its newest sample
        bool handedOver = false;    // it reached 1.5 s and waits or was analysed; later ticks only extend end
        int sourceRate = kSampleRate;
        std::vector<std::int16_t> samples;
    };
    void collect(const MeasurementState& state);
    void handOver();
    // The tonewheel's history, made its own (copied when an undo step shares it) to be changed.
    History& changing(int tonewheel);

    // Index 0 unused. Copy on write: a step of the undo history may share any of them.
    std::array<std::shared_ptr<History>, kMeasuredTonewheels + 1> histories_;
    Stretch current_;
    Stretch finished_;
    std::unique_ptr<SteadyToneAnalyser> analyser_;
    int sourceRate_ = kSampleRate;
    std::optional<TonewheelConditions> conditions_;
};

// Whether a sample reaches 99 % of the input's full scale, which lies at 32768 x volume.
bool ReachesFullScale(const std::array<std::int16_t, kSampleCount>& samples, double volume);

// "63 of 91 measured; missing 1-4, 88-91", or "91 of 91 measured" when none is missing.
QString MeasuredStatusText(const RunRecord& record);

}  // namespace ws
