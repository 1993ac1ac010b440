#pragma once
// What the valid ticks of this run measured of each tonewheel beyond the table's level and
// harmonics: frequency, leakage of other tonewheels into its output, and clipping. Kept beside the
// table for the generator report; the table itself stays as it is.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"

namespace ws {

// One tonewheel's record, summed up over the valid ticks that measured it.
struct TonewheelRun {
    int validTicks = 0;
    std::optional<double> frequency;  // Hz, median over the valid ticks
    std::optional<double> cents;      // of that frequency from the nominal one, 1200 x log2(f / nominal)
    std::optional<double> leakageDb;  // median leakage, dB relative to the fundamental
    bool clipped = false;             // a sample of a valid tick's block reached 99 % of full scale
};

class RunRecord {
public:
    // What the valid ticks of one tonewheel gave, one entry a tick.
    struct History {
        std::vector<double> frequencies;  // Hz, one a valid tick
        std::vector<float> leakages;      // dB, one a valid tick
        bool clipped = false;
    };

    RunRecord();

    // One valid tick of state.DetectedTonewheel, after the analysis: reads MeasuredFrequency,
    // SpectrumData and SampleBuffer. volume is the recording volume the samples went through
    // (Input Gain / 125), so the input's full scale lies at 32768 x volume in the block.
    // User-interface thread; allocates only when a tonewheel's history outgrows its reserve.
    void addValidTick(const MeasurementState& state, double volume);
    // Forgets every tonewheel: a new run begins.
    void clear();

    // Tonewheel 1 to 91; any other number gives an empty record.
    TonewheelRun tonewheel(int number) const;
    // Tonewheels 1 to 91 without a valid tick, in rising order.
    std::vector<int> missing() const;
    int measuredCount() const { return kMeasuredTonewheels - static_cast<int>(missing().size()); }

    // The ticks as recorded, for keeping a run in a file and taking it back: tonewheel 1 to 91.
    const History& history(int number) const { return histories_[static_cast<size_t>(number)]; }
    void setHistory(int number, const History& history) { histories_[static_cast<size_t>(number)] = history; }

private:
    std::array<History, kMeasuredTonewheels + 1> histories_;  // index 0 unused
};

// The middle value of a non-empty list; for an even count the mean of the two middle ones.
double Median(std::vector<double> values);

// 1200 x log2(frequency / nominal frequency of tonewheel).
double CentsFromNominal(double frequency, int tonewheel);

// The strongest spectral line at another tonewheel's frequency relative to the fundamental, in
// dB, from a spectrum whose strongest peak lies at fundamental Hz and belongs to tonewheel. The
// other tonewheels are looked for where the generator's speed puts them (their nominal
// frequencies scaled by fundamental / nominal of tonewheel); lines within 2 bins of a harmonic of
// the fundamental are not counted, nor what the fundamental's own window spreads into the bins
// around it. A line below the spectrum's display floor reads as the floor.
double LeakageDb(const std::array<float, kSpectrumBins>& spectrum, double fundamental, int tonewheel);

// Whether a sample reaches 99 % of the input's full scale, which lies at 32768 x volume.
bool ReachesFullScale(const std::array<std::int16_t, kSampleCount>& samples, double volume);

// "63 of 91 measured; missing 1-4, 88-91", or "91 of 91 measured" when none is missing.
QString MeasuredStatusText(const RunRecord& record);

}  // namespace ws
