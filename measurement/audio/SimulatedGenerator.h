#pragma once
// A simulated tonewheel generator, so the whole program can be seen working without a probe:
// it sounds tonewheels 1 to 91 in turn, each for about a second, at levels near their factory
// levels as the program shows them at the designed input gain (100) and fine calibration (10),
// with a few per cent of 2nd and 3rd harmonic and a little noise.
#include <cstddef>
#include <random>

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
    int tonewheel_ = 1;
    std::size_t sampleInTone_ = 0;
    double phase_ = 0.0;  // radians of the fundamental
    Tone tone_;
    std::minstd_rand random_;
    std::normal_distribution<float> noise_;
};

}  // namespace ws
