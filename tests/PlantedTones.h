// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings with known content for the analysis tests: sums of sines at 44100 samples per
// second, rounded to 16 bits.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "measurement/RunRecord.h"

namespace ws {

struct Partial {
    double frequency;  // Hz
    double amplitude;  // 16-bit units
    double phase = 0.0;
};

inline double DbToRatio(double decibels) { return std::pow(10.0, decibels / 20.0); }

// seconds of the partials summed, from sample first on.
inline std::vector<std::int16_t> PlantedTone(const std::vector<Partial>& partials, double seconds, std::int64_t first = 0) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * 44100.0)));
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double t = static_cast<double>(first + static_cast<std::int64_t>(n)) / 44100.0;
        double v = 0.0;
        for (const Partial& p : partials) v += p.amplitude * std::sin(2.0 * std::numbers::pi * p.frequency * t + p.phase);
        samples[n] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return samples;
}

// seconds of a tone whose frequency glides from f x 2^(-cents/1200) to f x 2^(cents/1200), as a
// generator warming up drifts, with its harmonics (per cent of the fundamental, from k2) gliding
// alike.
inline std::vector<std::int16_t> DriftingTone(double f, double amplitude, const std::vector<double>& harmonics, double cents,
                                              double seconds) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(std::lround(seconds * 44100.0)));
    double phase = 0.0;  // of the fundamental, in turns
    for (std::size_t n = 0; n < samples.size(); ++n) {
        double v = amplitude * std::sin(2.0 * std::numbers::pi * phase);
        for (std::size_t h = 0; h < harmonics.size(); ++h)
            v += amplitude * harmonics[h] / 100.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(h + 2) * phase + 0.4 * static_cast<double>(h));
        samples[n] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        const double glide = cents * (2.0 * static_cast<double>(n) / static_cast<double>(samples.size()) - 1.0);
        phase += f * std::exp2(glide / 1200.0) / 44100.0;
    }
    return samples;
}

// A valid tick of tonewheel as the capture step and the analysis leave the state: the 4096 samples
// of recording that end at sample end (at least 4096), and the tonewheel's nominal frequency.
inline void ValidTick(RunRecord& record, MeasurementState& state, int tonewheel, const std::vector<std::int16_t>& recording,
                      std::uint64_t end) {
    const auto last = recording.begin() + static_cast<std::ptrdiff_t>(end);
    std::copy(last - kSampleCount, last, state.SampleBuffer.begin());
    state.SamplePosition = end;
    state.DetectedTonewheel = tonewheel;
    state.MeasuredFrequency = TonewheelFreq[static_cast<size_t>(tonewheel)];
    record.addValidTick(state, 1.0);
}

// Valid ticks 60 ms apart over the whole recording, then the record finished.
inline void MeasureSteadyTone(RunRecord& record, MeasurementState& state, int tonewheel, const std::vector<std::int16_t>& recording) {
    for (std::uint64_t end = kSampleCount; end <= recording.size(); end += 2646) ValidTick(record, state, tonewheel, recording, end);
    record.finish();
}

}  // namespace ws
