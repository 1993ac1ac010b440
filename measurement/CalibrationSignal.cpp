// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/CalibrationSignal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "measurement/WindowedPowerSpectrum.h"

namespace ws {

namespace {

constexpr int kBins = kSampleCount / 2;
// The window's main lobe reaches 4 bins either side; a line's power is summed over 3 either side.
constexpr int kLineHalfWidth = 3;
constexpr int kNearSine = 5;
// Peaks weaker than this against the sine (-80 dB in power) are the noise floor, not lines.
constexpr double kLeastLinePower = 1e-8;
constexpr int kHighestHarmonic = 10;
constexpr double kHumFamilies[] = {50.0, 60.0};
constexpr double kHighestHumHz = 300.0;
// How far a line may lie from where a harmonic or a hum line is expected, in bins.
constexpr double kLineTolerance = 1.5;

double LinePower(const std::vector<double>& p, int k) {
    double sum = 0.0;
    for (int j = std::max(0, k - kLineHalfWidth); j <= std::min(kBins, k + kLineHalfWidth); ++j) sum += p[static_cast<std::size_t>(j)];
    return sum;
}

// The position of the peak at bin k between bins, from a parabola through the logarithms of
// its power and its neighbours'.
double PeakBin(const std::vector<double>& p, int k) {
    const auto logOf = [&p](int j) { return std::log(p[static_cast<std::size_t>(j)] + 1e-30); };
    const double below = logOf(k - 1), at = logOf(k), above = logOf(k + 1);
    const double curve = below - 2.0 * at + above;
    return k + (curve < 0.0 ? 0.5 * (below - above) / curve : 0.0);
}

bool Near(double bin, double expected) { return std::abs(bin - expected) <= kLineTolerance; }

// The RMS over the whole periods of the block, from its first to its last rising zero crossing
// (counted only after the signal went below -hysteresis); 0 with fewer than two crossings.
double PeriodRms(const CalibrationBlock& block, double hysteresis) {
    bool armed = false;
    std::size_t first = 0, last = 0;
    int crossings = 0;
    for (std::size_t i = 1; i < block.size(); ++i) {
        if (block[i] < -hysteresis) armed = true;
        if (armed && block[i - 1] < 0 && block[i] >= 0) {
            if (crossings++ == 0) first = i;
            last = i;
            armed = false;
        }
    }
    if (crossings < 2) return 0.0;
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i) sum += static_cast<double>(block[i]) * block[i];
    return std::sqrt(sum / static_cast<double>(last - first));
}

}  // namespace

SignalContent AnalyseCalibrationSignal(std::span<const CalibrationBlock> blocks) {
    SignalContent content;
    WindowedPowerSpectrum transform(kSampleCount);
    std::vector<double> levels;
    std::vector<double> p;
    for (const CalibrationBlock& block : blocks) {
        transform.compute(block.data(), 1.0f / 32768.0f, p);
        const int sine = static_cast<int>(std::max_element(p.begin() + 1, p.end() - 1) - p.begin());
        const double sineBin = PeakBin(p, sine);
        content.frequency = sineBin * kBinWidth;
        const double sinePower = LinePower(p, sine);
        if (!(sinePower > 0.0)) continue;
        double harmonics = 0.0, hum = 0.0;
        for (int k = 1; k < kBins; ++k) {
            if (std::abs(k - sine) <= kNearSine) continue;
            const double here = p[static_cast<std::size_t>(k)];
            if (here <= p[static_cast<std::size_t>(k - 1)] || here < p[static_cast<std::size_t>(k + 1)] || here < sinePower * kLeastLinePower) continue;
            const double share = LinePower(p, k) / sinePower;
            const double order = std::round(k / sineBin);
            const bool harmonic = order >= 2 && order <= kHighestHarmonic && Near(k, order * sineBin);
            const bool humLine = k * kBinWidth <= kHighestHumHz + kLineTolerance * kBinWidth &&
                                 std::any_of(std::begin(kHumFamilies), std::end(kHumFamilies), [k](double mains) {
                                     const double line = std::round(k * kBinWidth / mains);
                                     return line >= 1 && Near(k, line * mains / kBinWidth);
                                 });
            if (harmonic) harmonics += share;
            else if (humLine) hum += share;
            else if (std::sqrt(share) * 100.0 > content.otherPercent) {
                content.otherPercent = std::sqrt(share) * 100.0;
                content.otherFrequency = PeakBin(p, k) * kBinWidth;
            }
            k += kLineHalfWidth;  // the rest of this line's lobe
        }
        content.harmonicsPercent = std::max(content.harmonicsPercent, std::sqrt(harmonics) * 100.0);
        content.humPercent = std::max(content.humPercent, std::sqrt(hum) * 100.0);
        int peak = 0;
        for (const std::int16_t sample : block) peak = std::max(peak, std::abs(int{sample}));
        levels.push_back(PeriodRms(block, peak / 4.0));
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    if (!levels.empty() && *low > 0.0) content.levelMovePercent = (*high - *low) / *low * 100.0;
    return content;
}

}  // namespace ws
