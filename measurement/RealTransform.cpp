// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/RealTransform.h"

#include <fftw3.h>

namespace ws {

// The plan is made last because it binds both buffer addresses, so the members must stay declared
// in this order. A length of 4096 needs 2049 output bins, 0 to 2048.
RealTransform::RealTransform(int length)
    : length_(length),
      input_(fftwf_alloc_real(static_cast<std::size_t>(length))),
      output_(reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(static_cast<std::size_t>(length / 2 + 1)))),
      plan_(fftwf_plan_dft_r2c_1d(length, input_, reinterpret_cast<fftwf_complex*>(output_), FFTW_ESTIMATE)) {}

RealTransform::~RealTransform() {
    fftwf_destroy_plan(plan_);
    fftwf_free(output_);
    fftwf_free(input_);
}

void RealTransform::execute() { fftwf_execute(plan_); }

}  // namespace ws
