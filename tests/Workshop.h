// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Recordings as a workshop makes them, with a fixed seed: a generator's tonewheels one after
// another, probed lug by lug (between two lugs the probe is in the air: mains hum and noise) or
// switched through by a selector (no gap: the next tone begins where the last ends, at a phase of
// its own); every wheel at the generator's pitch, drifting a little, after a slow start if asked;
// its harmonics, neighbours and partners leaking in, hum under it. What was planted comes back
// with the samples, so a test derives the table and the report it expects from the plan.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "measurement/Tonewheels.h"

namespace ws {

// One tone of the sweep.
struct WorkshopTone {
    WorkshopTone(int tonewheel, double milliVolts, double seconds, std::vector<double> harmonics = {},
                 std::vector<std::pair<int, double>> leaks = {})
        : tonewheel(tonewheel), milliVolts(milliVolts), seconds(seconds), harmonics(std::move(harmonics)), leaks(std::move(leaks)) {}
    // A tone that is no tonewheel's, at frequency (Hz).
    static WorkshopTone Stray(double frequency, double milliVolts, double seconds) {
        WorkshopTone tone(0, milliVolts, seconds);
        tone.frequency = frequency;
        return tone;
    }

    int tonewheel;                              // 0: a tone at frequency instead
    double milliVolts;                          // peak of its fundamental, mV at the designed calibration
    double seconds;
    std::vector<double> harmonics;              // per cent of the fundamental, k2 on
    std::vector<std::pair<int, double>> leaks;  // another tonewheel and its level, dB against this tone
    double frequency = 0.0;                     // Hz, for a tone that is no tonewheel
};

struct Workshop {
    unsigned seed = 1;
    double gapSeconds = 0.4;        // probe in the air between tones; 0: a selector switch
    double pitchCents = 0.0;        // the generator's pitch: every wheel this far off
    double driftCents = 0.0;        // each tone glides from -drift to +drift
    double slowStartSeconds = 0.0;  // the generator runs up to speed over this long from the start
    double slowStartCents = -150.0; // where it starts
    int humFamily = 0;              // 50 or 60: mains hum; 0: none
    double humInGapMilliVolts = 4.0;  // peak of the hum's fundamental with the probe in the air
    double humUnderToneDb = -60.0;    // and under a tone, against the tone
    double noiseMilliVolts = 0.02;    // rms of the noise everywhere
    // The designed calibration (Fine Calib. 10) at recording volume: mV = units x volume x 0.85 / 200.
    double volume = 0.8;

    double units(double milliVolts) const { return milliVolts / volume / 0.85 * 200.0; }
};

// Where a tone lies in the recording, and what the table should read for it.
struct PlantedTone {
    WorkshopTone tone;
    std::size_t first = 0, end = 0;  // samples
    double levelMilliVolts = 0.0;    // what the tick's level reads of its samples (hum, leaks and noise too)
};

struct WorkshopRecording {
    std::vector<std::int16_t> samples;
    std::vector<PlantedTone> tones;
};

inline WorkshopRecording RecordWorkshop(const Workshop& w, const std::vector<WorkshopTone>& tones) {
    constexpr double rate = 44100.0;
    std::mt19937 random(w.seed);
    std::normal_distribution<double> noise(0.0, w.units(w.noiseMilliVolts));
    std::uniform_real_distribution<double> anyPhase(0.0, 1.0);
    WorkshopRecording recording;
    double humPhase = 0.0;  // turns; the mains runs on through tones and gaps
    const auto speedAt = [&](std::size_t n) {
        const double t = static_cast<double>(n) / rate;
        double cents = w.pitchCents;
        if (t < w.slowStartSeconds) cents += w.slowStartCents * (1.0 - t / w.slowStartSeconds);
        return std::exp2(cents / 1200.0);
    };
    const auto hum = [&](double peakUnits) {
        // Mains hum is no sine: its 3rd and 2nd harmonics are strong.
        const double x = 2.0 * std::numbers::pi * humPhase;
        return peakUnits * (std::sin(x) + 0.4 * std::sin(3.0 * x + 0.5) + 0.25 * std::sin(2.0 * x + 1.1) + 0.1 * std::sin(4.0 * x));
    };
    const auto push = [&](double v) {
        v += noise(random);
        recording.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0))));
        humPhase += w.humFamily / rate;
    };
    const auto gap = [&](double seconds) {
        const auto count = static_cast<std::size_t>(std::lround(seconds * rate));
        for (std::size_t i = 0; i < count; ++i) push(w.humFamily != 0 ? hum(w.units(w.humInGapMilliVolts)) : 0.0);
    };

    gap(w.gapSeconds);
    for (const WorkshopTone& tone : tones) {
        PlantedTone planted{tone, recording.samples.size(), 0, 0.0};
        const auto count = static_cast<std::size_t>(std::lround(tone.seconds * rate));
        const double nominal = tone.tonewheel != 0 ? TonewheelFreq[static_cast<size_t>(tone.tonewheel)] : tone.frequency;
        const double amplitude = w.units(tone.milliVolts);
        // A selector switch connects another pickup: each tone and leak begins at a phase of its own.
        double phase = anyPhase(random);
        std::vector<double> leakPhases;
        for (std::size_t i = 0; i < tone.leaks.size(); ++i) leakPhases.push_back(anyPhase(random));
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t n = recording.samples.size();
            const double glide = w.driftCents * (2.0 * static_cast<double>(i) / static_cast<double>(count) - 1.0);
            // A tone that is no tonewheel does not turn with the generator.
            const double speed = (tone.tonewheel != 0 ? speedAt(n) : 1.0) * std::exp2(glide / 1200.0);
            const double x = 2.0 * std::numbers::pi * phase;
            double v = std::sin(x);
            for (std::size_t h = 0; h < tone.harmonics.size(); ++h)
                v += tone.harmonics[h] / 100.0 * std::sin(static_cast<double>(h + 2) * x + 0.3 * static_cast<double>(h + 1));
            v *= amplitude;
            for (std::size_t l = 0; l < tone.leaks.size(); ++l) {
                v += amplitude * std::pow(10.0, tone.leaks[l].second / 20.0) * std::sin(2.0 * std::numbers::pi * leakPhases[l]);
                leakPhases[l] += TonewheelFreq[static_cast<size_t>(tone.leaks[l].first)] * speed / rate;
            }
            if (w.humFamily != 0) v += hum(amplitude * std::pow(10.0, w.humUnderToneDb / 20.0));
            push(v);
            phase += nominal * speed / rate;
        }
        planted.end = recording.samples.size();
        // The level the ticks read: the median peak of its 20 ms windows (a tone that beats with a
        // leak peaks higher now and then).
        std::vector<double> peaks;
        for (std::size_t at = planted.first; at + 882 <= planted.end; at += 882) {
            double windowPeak = 0.0;
            for (std::size_t n = at; n < at + 882; ++n) windowPeak = std::max(windowPeak, std::abs(static_cast<double>(recording.samples[n])));
            peaks.push_back(windowPeak);
        }
        std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(peaks.size() / 2), peaks.end());
        planted.levelMilliVolts = (peaks.empty() ? 0.0 : peaks[peaks.size() / 2]) * w.volume * 0.85 / 200.0;
        recording.tones.push_back(planted);
        gap(w.gapSeconds);
    }
    return recording;
}

}  // namespace ws
