// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/Spectrum4096.h"

#include <fftw3.h>

#include <cmath>
#include <numbers>

namespace ws {

// FFTW's aligned buffers and the plan that binds them; the window is folded together with the
// scaling of a 16-bit sample to +-1.0 so a tick multiplies once per sample.
struct Spectrum4096::Plan {
    float* input = fftwf_alloc_real(kSampleCount);
    fftwf_complex* output = fftwf_alloc_complex(kSampleCount / 2 + 1);
    std::array<float, kSampleCount> scaledWindow{};
    fftwf_plan plan = nullptr;

    Plan() {
        // Periodic Hann: its coherent gain is exactly 0.5, so a full-scale sine centred on a
        // bin gives 2 x 0.5 x 4096/2 / 4096 = 0.5.
        for (int n = 0; n < kSampleCount; ++n) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kSampleCount);
            scaledWindow[static_cast<size_t>(n)] = static_cast<float>(hann / 32768.0);
        }
        // Estimated, not measured: a measured plan runs this size no faster that can be told
        // apart (a few microseconds a transform either way) and costs 0.3 to 0.7 s of start-up.
        plan = fftwf_plan_dft_r2c_1d(kSampleCount, input, output, FFTW_ESTIMATE);
    }
    ~Plan() {
        fftwf_destroy_plan(plan);
        fftwf_free(output);
        fftwf_free(input);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

Spectrum4096::Spectrum4096() : plan_(std::make_unique<Plan>()) {}

Spectrum4096::~Spectrum4096() = default;

void Spectrum4096::compute(const std::array<std::int16_t, kSampleCount>& samples,
                           std::array<float, kSpectrumBins>& magnitudes) {
    Plan& p = *plan_;
    for (size_t n = 0; n < samples.size(); ++n) p.input[n] = static_cast<float>(samples[n]) * p.scaledWindow[n];
    fftwf_execute(p.plan);
    constexpr float scale = 2.0f / kSampleCount;
    for (size_t k = 0; k < magnitudes.size(); ++k) {
        const float re = p.output[k][0], im = p.output[k][1];
        magnitudes[k] = scale * std::sqrt(re * re + im * im);
    }
}

}  // namespace ws
