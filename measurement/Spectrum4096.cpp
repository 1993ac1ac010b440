// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/Spectrum4096.h"

#include <cmath>
#include <numbers>

namespace ws {

Spectrum4096::Spectrum4096() : transform_(kSampleCount) {
    // Periodic Hann, folded together with the scaling of a 16-bit sample to +-1.0 so a tick
    // multiplies once per sample. Its coherent gain is exactly 0.5, so a full-scale sine centred
    // on a bin gives 2 x 0.5 x 4096/2 / 4096 = 0.5.
    for (int n = 0; n < kSampleCount; ++n) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kSampleCount);
        scaledWindow_[static_cast<size_t>(n)] = static_cast<float>(hann / 32768.0);
    }
}

void Spectrum4096::compute(const std::array<std::int16_t, kSampleCount>& samples,
                           std::array<float, kSpectrumBins>& magnitudes) {
    float* input = transform_.input();
    for (size_t n = 0; n < samples.size(); ++n) input[n] = static_cast<float>(samples[n]) * scaledWindow_[n];
    transform_.execute();
    const std::complex<float>* output = transform_.output();
    constexpr float scale = 2.0f / kSampleCount;
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const float re = output[k].real(), im = output[k].imag();
        magnitudes[k] = scale * std::sqrt(re * re + im * im);
    }
}

}  // namespace ws
