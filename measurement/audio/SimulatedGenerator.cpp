// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/SimulatedGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"

namespace ws {

namespace {

// The program shows peak / 200 x 0.85 mV at fine calibration 10, and the engine applies the
// volume 100 / 125 = 0.8 as the samples enter: a level of L mV needs a peak of L x 200 / 0.68.
constexpr double kPeakPerMillivolt = 200.0 / (0.85 * 0.8) / 32768.0;
constexpr float kNoiseDeviation = 3e-4f;  // about 10 units of the 16-bit scale
constexpr unsigned kNoiseSeed = 4711;
constexpr std::size_t kNoiseSamples = std::size_t{1} << 14;  // a third of a second, then again

}  // namespace

SimulatedGenerator::Tone SimulatedGenerator::toneOf(int tonewheel) {
    // Fixed per wheel, so the same wheel always reads the same: level within +-8 % of the factory
    // level, 2nd harmonic 2 to 4 %, 3rd 1 to 3 %.
    const double level = FactoryLevel[static_cast<std::size_t>(tonewheel)] * (1.0 + 0.08 * std::sin(tonewheel * 2.3));
    const double second = 0.02 + 0.005 * (tonewheel * 7 % 5);
    const double third = 0.01 + 0.005 * (tonewheel * 3 % 5);
    // The program shows the peak: scale the waveform's largest excursion to the level.
    double shapePeak = 0.0;
    for (int i = 0; i < 3600; ++i) {
        const double p = 2.0 * std::numbers::pi * i / 3600;
        shapePeak = std::max(shapePeak, std::abs(std::sin(p) + second * std::sin(2.0 * p) + third * std::sin(3.0 * p)));
    }
    return Tone{TonewheelFreq[static_cast<std::size_t>(tonewheel)], level * kPeakPerMillivolt / shapePeak, second, third};
}

SimulatedGenerator::SimulatedGenerator() : noise_(kNoiseSamples) {
    std::minstd_rand random(kNoiseSeed);
    std::normal_distribution<float> normal(0.0f, kNoiseDeviation);
    for (float& n : noise_) n = normal(random);
    startTone(1);
}

void SimulatedGenerator::startTone(int tonewheel) {
    tonewheel_ = tonewheel;
    tone_ = toneOf(tonewheel);
    const double step = 2.0 * std::numbers::pi * tone_.frequency / kSampleRate;
    stepSine_ = std::sin(step);
    stepCosine_ = std::cos(step);
}

// Runs 44100 times a second on the user-interface thread, so a sample costs a few multiplications:
// the phase turns by a rotation instead of a sine and a cosine, sin 2p = 2 sin p cos p and
// sin 3p = sin p (3 - 4 sin^2 p) give the harmonics, and the noise comes from a table.
void SimulatedGenerator::render(float* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (sampleInTone_ == kSamplesPerTonewheel) {
            sampleInTone_ = 0;
            startTone(tonewheel_ % kMeasuredTonewheels + 1);
        }
        const double s = sine_, c = cosine_;
        const double value = tone_.amplitude * s * (1.0 + 2.0 * tone_.second * c + tone_.third * (3.0 - 4.0 * s * s));
        out[i] = static_cast<float>(value) + noise_[noiseAt_];
        noiseAt_ = (noiseAt_ + 1) % kNoiseSamples;
        sine_ = s * stepCosine_ + c * stepSine_;
        cosine_ = c * stepCosine_ - s * stepSine_;
        ++sampleInTone_;
    }
    // The rotation keeps the length of (sine, cosine) only to rounding: set it back to 1.
    const double length = std::sqrt(sine_ * sine_ + cosine_ * cosine_);
    sine_ /= length;
    cosine_ /= length;
}

}  // namespace ws
