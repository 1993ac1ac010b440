// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A probe on one tonewheel: a sine at its frequency, or silence while none is set; switched by the
// test between ticks.
#include <cmath>

#include "measurement/Tonewheels.h"
#include "measurement/audio/GeneratedDevices.h"

namespace ws {

class TonewheelTone final : public SampleGenerator {
public:
    int tonewheel = 0;       // 1 to 91; 0 for silence
    double amplitude = 0.4;  // of full scale

    void render(float* out, std::size_t count) override {
        const double frequency = tonewheel == 0 ? 0.0 : TonewheelFreq[static_cast<size_t>(tonewheel)];
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = tonewheel == 0 ? 0.0f : static_cast<float>(amplitude * std::sin(phase_));
            phase_ = std::fmod(phase_ + 2.0 * M_PI * frequency / kSampleRate, 2.0 * M_PI);
        }
    }

private:
    double phase_ = 0.0;
};

}  // namespace ws
