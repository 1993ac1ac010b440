// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A real-to-complex FFT of one length: FFTW's aligned buffers and the plan that binds them. The
// plan is estimated, not measured: a measured plan runs these sizes no faster that can be told
// apart (a few microseconds a transform either way) and costs 0.3 to 0.7 s of start-up. FFTW
// planning is not thread-safe: construct on the user-interface thread.
#include <complex>

struct fftwf_plan_s;  // FFTW's plan, kept out of the users' headers

namespace ws {

class RealTransform {
public:
    explicit RealTransform(int length);
    ~RealTransform();
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;

    int length() const { return length_; }
    // length() samples to fill before execute().
    float* input() { return input_; }
    // Transforms the input: bins 0 to length() / 2 of output().
    void execute();
    const std::complex<float>* output() const { return output_; }

private:
    int length_;
    float* input_;
    std::complex<float>* output_;  // FFTW's complex, which has the same layout
    fftwf_plan_s* plan_;
};

}  // namespace ws
