// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A simulated tonewheel generator, so the whole program can be seen working without a probe:
// it sounds tonewheels 1 to 91 in turn, each for about a second, at levels near their factory
// levels as the program shows them at the designed input gain (100) and fine calibration (10),
// with a few per cent of 2nd and 3rd harmonic and a little noise.
#include <cstddef>
#include <vector>

#include "measurement/audio/GeneratedDevices.h"

namespace ws {

class SimulatedGenerator final : public SampleGenerator {
public:
    static constexpr std::size_t kSamplesPerTonewheel = 44100;

    // The tone of one tonewheel: amplitude of the fundamental (full scale 1.0) and the 2nd and
    // 3rd harmonic as fractions of it.
    struct Tone {
        double frequency;
        double amplitude;
        double second;
        double third;
    };
    static Tone toneOf(int tonewheel);

    SimulatedGenerator();
    void render(float* out, std::size_t count) override;

private:
    void startTone(int tonewheel);

    int tonewheel_ = 1;
    std::size_t sampleInTone_ = 0;
    Tone tone_;
    // Sine and cosine of the fundamental's phase, turned on by one sample's angle a sample.
    double sine_ = 0.0;
    double cosine_ = 1.0;
    double stepSine_ = 0.0;
    double stepCosine_ = 1.0;
    std::vector<float> noise_;  // played in a loop
    std::size_t noiseAt_ = 0;
};

}  // namespace ws
