// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/TonewheelRecognition.h"

#include <algorithm>
#include <cmath>

#include "common/NumberFormat.h"

namespace ws {
namespace {

// Hum is looked for up to this line of its family.
constexpr int kHighestMainsLine = 20;
// How far a line of hum may lie from its multiple of the mains: the mains wanders by 0.2 %, the
// 60 ms instrument reads a peak within 3 cents, and a tone beside the line pulls it.
constexpr double kMainsToleranceHz = 0.5;
constexpr double kMainsToleranceShare = 0.005;
// A lower line of the family counts from a tenth of the peak's magnitude (-20 dB).
constexpr double kLowerLineShare = 0.1;

// The larger of the two bins about a frequency: a line between them spreads over both.
double MagnitudeAt(const std::array<float, kSpectrumBins>& spectrum, double frequency) {
    const int bin = static_cast<int>(std::floor(frequency / kBinWidth));
    if (bin < 1 || bin + 1 >= kSpectrumBins) return 0.0;
    return std::max(spectrum[static_cast<size_t>(bin)], spectrum[static_cast<size_t>(bin + 1)]);
}

}  // namespace

int MainsFamilyOf(const std::array<float, kSpectrumBins>& spectrum, double peakFrequency) {
    for (const int family : {50, 60}) {
        const int line = static_cast<int>(std::lround(peakFrequency / family));
        if (line < 1 || line > kHighestMainsLine) continue;
        if (std::abs(peakFrequency - line * family) > kMainsToleranceHz + kMainsToleranceShare * line * family) continue;
        if (line == 1) return family;
        const double peak = MagnitudeAt(spectrum, peakFrequency);
        for (int lower = 1; lower < line; ++lower)
            if (MagnitudeAt(spectrum, lower * family) >= kLowerLineShare * peak) return family;
    }
    return 0;
}

void TonewheelRecognition::updatePitch() {
    // On the stack: the tick allocates nothing.
    std::array<double, kMeasuredTonewheels> known{};
    std::size_t count = 0;
    for (const auto& deviation : deviations_)
        if (deviation) known[count++] = *deviation;
    if (count < static_cast<std::size_t>(kWheelsForPitch)) {
        pitch_ = 0.0;
        return;
    }
    const auto middle = known.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(known.begin(), middle, known.begin() + static_cast<std::ptrdiff_t>(count));
    pitch_ = count % 2 == 1 ? *middle : (*middle + *std::max_element(known.begin(), middle)) / 2.0;
}

bool TonewheelRecognition::judge(const MeasurementState& state) {
    const int tonewheel = state.DetectedTonewheel;
    const double frequency = state.MeasuredFrequency;
    heard_.clear();
    if (tonewheel < 1 || tonewheel > kMeasuredTonewheels || frequency <= 0.0) return false;
    if (const int mains = MainsFamilyOf(state.SpectrumData, frequency); mains != 0) {
        heard_ = QStringLiteral("hum %1 Hz").arg(mains);
        return false;
    }
    if (std::abs(CentsFromNominal(frequency, tonewheel) - pitch_) <= window_) return true;
    heard_ = FormatFloat(u"#.# Hz", frequency) + QStringLiteral("?");
    return false;
}

void TonewheelRecognition::measured(int tonewheel, double frequency) {
    if (tonewheel < 1 || tonewheel > kMeasuredTonewheels || frequency <= 0.0) return;
    deviations_[static_cast<size_t>(tonewheel)] = CentsFromNominal(frequency, tonewheel);
    updatePitch();
}

void TonewheelRecognition::forget(const std::vector<int>& tonewheels) {
    for (const int tonewheel : tonewheels)
        if (tonewheel >= 1 && tonewheel <= kMeasuredTonewheels) deviations_[static_cast<size_t>(tonewheel)].reset();
    updatePitch();
}

}  // namespace ws
