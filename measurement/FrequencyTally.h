// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The frequencies one tonewheel's valid ticks measured, kept as their count and what their median
// needs, in memory that does not grow with the ticks: a working day of one tonewheel costs what
// its first minute costs.
//
// The first kExactReadings readings are kept as they are, and their median is exact. The reading
// after them moves every reading into bins of kBinCents cents of pitch (above 1 Hz); from then on
// the median is the middle of the bin (or the mean of the middles of the two bins) that holds it:
// within kMedianErrorCents of the exact median. Only bins that hold a reading are kept, in rising
// order. A reading is a tonewheel's only while it lies nearer to that tonewheel than to any other,
// about +-50 cents of most tonewheels (a few hundred cents below the lowest and above the
// highest), so the bins are bounded whatever the number of ticks; a steady tone's readings fill a
// few dozen to a few hundred.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ws {

class FrequencyTally {
public:
    static constexpr int kExactReadings = 64;
    static constexpr double kBinCents = 0.01;
    static constexpr double kMedianErrorCents = kBinCents / 2.0;

    // The readings of one bin: those from index x kBinCents up to (index + 1) x kBinCents cents
    // above 1 Hz.
    struct Bin {
        std::int32_t index = 0;
        std::uint32_t count = 0;
        bool operator==(const Bin&) const = default;
    };

    FrequencyTally() = default;
    // A tally of these readings (Hz), added in this order.
    FrequencyTally(std::initializer_list<double> frequencies);

    // One valid tick's reading, Hz (above 0). Allocates only while the readings are exact, or
    // when a reading falls into a bin that none fell into before.
    void add(double frequency);

    int count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Hz; none without a reading. Exact while count() <= kExactReadings, else within
    // kMedianErrorCents of the exact median.
    std::optional<double> median() const;

    // What a file keeps: the exact readings, in the order they came, while there are bins none.
    const std::vector<double>& exactReadings() const { return exact_; }
    const std::vector<Bin>& bins() const { return bins_; }
    // The tally a file kept: bins in strictly rising order with a count above 0, then readings
    // (above 0 Hz) added to them one by one, as add() would have (a file of an earlier version
    // holds every reading of the run). Nothing when the parts are not a tally.
    static std::optional<FrequencyTally> fromParts(const std::vector<Bin>& bins, const std::vector<double>& readings);

    // Bytes held beyond the object itself.
    size_t heldBytes() const { return exact_.capacity() * sizeof(double) + bins_.capacity() * sizeof(Bin); }

    bool operator==(const FrequencyTally&) const = default;

private:
    void addToBins(double frequency);
    // The middle frequency of the bin holding the reading of this rank (0: the lowest).
    double binnedReading(int rank) const;

    int count_ = 0;
    std::vector<double> exact_;
    std::vector<Bin> bins_;
};

// The middle value of a non-empty list; for an even count the mean of the two middle ones.
double Median(std::vector<double> values);

}  // namespace ws
