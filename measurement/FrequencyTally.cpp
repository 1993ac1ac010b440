// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/FrequencyTally.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ws {
namespace {

constexpr double kCentsPerOctave = 1200.0;

// The floor puts a reading on a bin's lower edge into that bin: 440 Hz lies 10537.63 cents above 1
// Hz and gets index 1053763.
std::int32_t BinIndex(double frequency) {
    return static_cast<std::int32_t>(std::floor(kCentsPerOctave * std::log2(frequency) / FrequencyTally::kBinCents));
}

double BinMiddle(std::int32_t index) {
    return std::exp2((static_cast<double>(index) + 0.5) * FrequencyTally::kBinCents / kCentsPerOctave);
}

// What a bin can stand for: 1 Hz to far above any tonewheel.
constexpr double kLowestReading = 1.0;
constexpr double kHighestReading = 1e6;
bool IsReading(double frequency) { return std::isfinite(frequency) && frequency >= kLowestReading && frequency < kHighestReading; }

}  // namespace

// Takes a copy because nth_element reorders it. Everything before middle is then no greater than
// it, so the lower middle value of an even count is the largest there: 4, 1, 3, 2 gives (3 + 2) /
// 2 = 2.5. An empty list would dereference end().
double Median(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1) return *middle;
    return (*middle + *std::max_element(values.begin(), middle)) / 2.0;
}

FrequencyTally::FrequencyTally(std::initializer_list<double> frequencies) {
    for (const double frequency : frequencies) add(frequency);
}

void FrequencyTally::add(double frequency) {
    ++count_;
    // The count alone does not decide: a tally restored with 10 binned readings must go on in
    // bins, or median() would miss the new ones.
    if (bins_.empty() && count_ <= kExactReadings) {
        exact_.push_back(frequency);
        return;
    }
    if (!exact_.empty()) {
        for (const double reading : exact_) addToBins(reading);
        exact_ = {};
    }
    addToBins(frequency);
}

void FrequencyTally::addToBins(double frequency) {
    const std::int32_t index = BinIndex(frequency);
    // Inserting at the lower bound keeps the indexes strictly rising, which the walk in
    // binnedReading() relies on.
    const auto at = std::lower_bound(bins_.begin(), bins_.end(), index, [](const Bin& bin, std::int32_t i) { return bin.index < i; });
    if (at != bins_.end() && at->index == index)
        ++at->count;
    else
        bins_.insert(at, Bin{index, 1});
}

double FrequencyTally::binnedReading(int rank) const {
    std::int64_t below = 0;
    for (const Bin& bin : bins_) {
        below += bin.count;
        // With counts 2 and 3, ranks 0 and 1 fall in the first bin and 2 to 4 in the second.
        if (rank < below) return BinMiddle(bin.index);
    }
    return BinMiddle(bins_.back().index);
}

std::optional<double> FrequencyTally::median() const {
    if (count_ == 0) return std::nullopt;
    if (bins_.empty()) return Median(exact_);
    // 65 readings give rank 32 twice, 66 give ranks 32 and 33.
    const int lower = (count_ - 1) / 2;
    const int upper = count_ / 2;
    const double low = binnedReading(lower);
    return lower == upper ? low : (low + binnedReading(upper)) / 2.0;
}

std::optional<FrequencyTally> FrequencyTally::fromParts(const std::vector<Bin>& bins, const std::vector<double>& readings) {
    FrequencyTally tally;
    std::int64_t count = 0;
    for (size_t i = 0; i < bins.size(); ++i) {
        if (bins[i].count == 0 || (i > 0 && bins[i].index <= bins[i - 1].index) || bins[i].index < BinIndex(kLowestReading) ||
            bins[i].index >= BinIndex(kHighestReading))
            return std::nullopt;
        count += bins[i].count;
    }
    // Summed in 64 bits and checked before the cast, as count_ is an int.
    if (count + static_cast<std::int64_t>(readings.size()) > std::numeric_limits<int>::max()) return std::nullopt;
    if (!std::all_of(readings.begin(), readings.end(), IsReading)) return std::nullopt;
    tally.bins_ = bins;
    tally.count_ = static_cast<int>(count);
    // Bins and count are set first, so add() bins these readings at once when there are bins;
    // without bins, up to 64 stay exact.
    for (const double reading : readings) tally.add(reading);
    return tally;
}

}  // namespace ws
