// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/ToneContinuity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ws {
namespace {

// Parts may peak this share of the newest part's peak apart, plus a little for the noise.
constexpr double kPeakTolerance = 0.1;
constexpr int kNoisePeak = 30;  // 16-bit units

int PeakOf(const std::int16_t* first, const std::int16_t* last) {
    int peak = 0;
    for (const std::int16_t* s = first; s != last; ++s) peak = std::max(peak, std::abs(static_cast<int>(*s)));
    return peak;
}

}  // namespace

bool HoldsOneTone(const std::array<std::int16_t, kSampleCount>& samples, double frequency) {
    const int period = frequency > 0.0 ? static_cast<int>(std::ceil(kSampleRate / frequency)) : kSampleCount;
    const int part = std::clamp(period, kLevelSamples, kSampleCount);
    const std::int16_t* end = samples.data() + kSampleCount;
    const int newest = PeakOf(end - part, end);
    const double tolerance = kPeakTolerance * newest + kNoisePeak;
    for (const std::int16_t* partEnd = end - part; partEnd - part >= samples.data(); partEnd -= part)
        if (std::abs(PeakOf(partEnd - part, partEnd) - newest) > tolerance) return false;
    return true;
}

}  // namespace ws
