// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/WindowedPowerSpectrum.h"

#include <cmath>
#include <numbers>

namespace ws {
namespace {

// Weights a block of samples with a window computed once in the constructor, transforms it and
// squares the magnitudes. Each compute() overwrites the transform's input, so calls on one object
// must not overlap.
constexpr double kBlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};

}  // namespace

WindowedPowerSpectrum::WindowedPowerSpectrum(int length)
    : window_(static_cast<std::size_t>(length)), transform_(length) {
    for (int i = 0; i < length; ++i) {
        // Dividing by length, not length - 1, makes the window periodic; for an even length it
        // peaks at 1 in the middle, i = length / 2.
        const double x = 2.0 * std::numbers::pi * i / length;
        window_[static_cast<std::size_t>(i)] = static_cast<float>(kBlackmanHarris[0] - kBlackmanHarris[1] * std::cos(x) +
                                                                  kBlackmanHarris[2] * std::cos(2.0 * x) -
                                                                  kBlackmanHarris[3] * std::cos(3.0 * x));
    }
}

void WindowedPowerSpectrum::compute(const std::int16_t* samples, float scale, std::vector<double>& power) {
    float* input = transform_.input();
    for (std::size_t n = 0; n < window_.size(); ++n) input[n] = static_cast<float>(samples[n]) * scale * window_[n];
    transform_.execute();
    // The spectrum of real samples mirrors itself above the middle: 4096 samples need 2049 bins.
    power.resize(static_cast<std::size_t>(length() / 2 + 1));
    const std::complex<float>* output = transform_.output();
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double re = output[k].real(), im = output[k].imag();
        power[k] = re * re + im * im;
    }
}

}  // namespace ws
