// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 4096-point magnitude spectrum the analysis constants are tuned to: Hann window over the
// newest 4096 samples scaled to +-1.0, real-to-complex FFT, magnitude of bin k = 2 |X_k| / 4096,
// 2048 bins. A full-scale sine centred on a bin gives 0.5.
#include <array>
#include <cstdint>

#include "measurement/MeasurementState.h"
#include "measurement/RealTransform.h"

namespace ws {

class Spectrum4096 {
public:
    // Plans the transform once, by FFTW's estimate (about a millisecond). FFTW planning is not
    // thread-safe: construct on the user-interface thread.
    Spectrum4096();

    // samples: index 0 the oldest. Allocates nothing.
    void compute(const std::array<std::int16_t, kSampleCount>& samples, std::array<float, kSpectrumBins>& magnitudes);

private:
    RealTransform transform_;
    std::array<float, kSampleCount> scaledWindow_{};
};

}  // namespace ws
