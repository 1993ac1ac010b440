// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/WindowedPowerSpectrum.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

namespace ws {
namespace {

constexpr double kBlackmanHarris[] = {0.35875, 0.48829, 0.14128, 0.01168};

}  // namespace

// FFTW's aligned buffers and the plan that binds them.
struct WindowedPowerSpectrum::Plan {
    explicit Plan(int length)
        : input(fftwf_alloc_real(static_cast<std::size_t>(length))),
          output(fftwf_alloc_complex(static_cast<std::size_t>(length / 2 + 1))),
          plan(fftwf_plan_dft_r2c_1d(length, input, output, FFTW_ESTIMATE)) {}
    ~Plan() {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;

    float* input;
    fftwf_complex* output;
    fftwf_plan plan;
};

WindowedPowerSpectrum::WindowedPowerSpectrum(int length)
    : length_(length), window_(static_cast<std::size_t>(length)), plan_(std::make_unique<Plan>(length)) {
    for (int i = 0; i < length; ++i) {
        const double x = 2.0 * std::numbers::pi * i / length;
        window_[static_cast<std::size_t>(i)] = static_cast<float>(kBlackmanHarris[0] - kBlackmanHarris[1] * std::cos(x) +
                                                                  kBlackmanHarris[2] * std::cos(2.0 * x) -
                                                                  kBlackmanHarris[3] * std::cos(3.0 * x));
    }
}

WindowedPowerSpectrum::~WindowedPowerSpectrum() = default;

void WindowedPowerSpectrum::compute(const std::int16_t* samples, float scale, std::vector<double>& power) {
    for (std::size_t n = 0; n < window_.size(); ++n) plan_->input[n] = static_cast<float>(samples[n]) * scale * window_[n];
    fftwf_execute(plan_->plan);
    power.resize(static_cast<std::size_t>(length_ / 2 + 1));
    for (std::size_t k = 0; k < power.size(); ++k) {
        const double re = plan_->output[k][0], im = plan_->output[k][1];
        power[k] = re * re + im * im;
    }
}

}  // namespace ws
