// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/ToneContinuity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ws {
namespace {

// The two parts may peak this share of the newest part's peak apart, plus a little for the noise:
// a leak 20 dB down beats the tone by 10 % either way, over periods of a quarter second and more.
constexpr double kPeakTolerance = 0.15;
constexpr int kNoisePeak = 30;  // 16-bit units

int PeakOf(const std::int16_t* first, const std::int16_t* last) {
    int peak = 0;
    for (const std::int16_t* s = first; s != last; ++s) peak = std::max(peak, std::abs(static_cast<int>(*s)));
    return peak;
}

}  // namespace

bool HoldsOneTone(const std::array<std::int16_t, kSampleCount>& samples, double frequency) {
    const int period = frequency > 0.0 ? static_cast<int>(std::ceil(kSampleRate / frequency)) : kSampleCount;
    const int part = std::clamp(period, kLevelSamples, kSampleCount / 2);
    const std::int16_t* end = samples.data() + kSampleCount;
    // The part that ends at the middle: a louder tone that came later than that has the
    // spectrum to itself.
    const std::int16_t* middle = samples.data() + kSampleCount / 2;
    const int newest = PeakOf(end - part, end);
    return std::abs(PeakOf(middle - part, middle) - newest) <= kPeakTolerance * newest + kNoisePeak;
}

}  // namespace ws
