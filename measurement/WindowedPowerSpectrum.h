// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The power spectrum of a block of samples under a periodic 4-term Blackman-Harris window: side
// lobes 92 dB down and a main lobe 4 bins either side, so that a line a hundredth of the tone
// stands far above the tone's own leakage, and a line centred on a bin falls on the window's nulls
// everywhere else. The analyses that read lines off a long steady stretch or a calibration signal
// share it; the 60 ms instrument keeps its own.
#include <cstdint>
#include <vector>

#include "measurement/RealTransform.h"

namespace ws {

class WindowedPowerSpectrum {
public:
    // Plans the transform of this many samples (FFTW, planned once: a few milliseconds).
    explicit WindowedPowerSpectrum(int length);

    int length() const { return transform_.length(); }
    // The power of bins 0 to length() / 2 of length() samples, each multiplied by scale first,
    // into power (resized to fit).
    void compute(const std::int16_t* samples, float scale, std::vector<double>& power);

private:
    std::vector<float> window_;
    RealTransform transform_;
};

}  // namespace ws
