// SPDX-License-Identifier: GPL-3.0-or-later
// The real path from samples to the recognised tonewheel: the window, scale and FFT of the
// spectrum together with the analysis constants tuned to them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "common/RecordingCanvas.h"
#include "measurement/Spectrum4096.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

TEST(TonewheelRecognitionTest, SineAtEveryNominalFrequencyIsRecognisedWithin3Cents) {
    constexpr double amplitude = 8000.0;
    constexpr int phases = 8;
    Spectrum4096 spectrum;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const double nominal = TonewheelFreq[static_cast<size_t>(t)];
        for (int p = 0; p < phases; ++p) {
            const double phase = 2.0 * std::numbers::pi * p / phases;
            MeasurementState state;
            for (int n = 0; n < kSampleCount; ++n)
                state.SampleBuffer[static_cast<size_t>(n)] = static_cast<std::int16_t>(
                    std::lround(amplitude * std::sin(2.0 * std::numbers::pi * nominal * n / kSampleRate + phase)));
            spectrum.compute(state.SampleBuffer, state.SpectrumData);
            RecordingCanvas canvas;
            AnalyzeSpectrum(canvas, 483, 238, state, true, 0, true);
            const double cents = 1200.0 * std::log2(state.MeasuredFrequency / nominal);
            EXPECT_EQ(state.DetectedTonewheel, t) << "phase " << p;
            EXPECT_LT(std::abs(cents), 3.0) << "tonewheel " << t << ", phase " << p;
        }
    }
}

}  // namespace
}  // namespace ws
