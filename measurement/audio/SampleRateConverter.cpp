// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/SampleRateConverter.h"

#include <algorithm>
#include <cmath>
#include <soxr.h>
#include <stdexcept>

#include "measurement/MeasurementState.h"

namespace ws {

namespace {

// Room beyond the block's own share of output, for what an earlier call left in the filter.
constexpr std::size_t kOutputMargin = 256;
// libsoxr plans its transforms at its first call and grows its buffers over the following ones:
// blocks of silence of the largest size let that happen in the constructor instead of on a
// device's callback thread. Measured from 8000 to 384000 per second with blocks of varying
// size, the buffers stop growing within 64 blocks (within 16 from 48000 up).
constexpr int kPrimingBlocks = 64;

}  // namespace

SampleRateConverter::SampleRateConverter(int inputRate, std::size_t maxBlock)
    : output_(static_cast<std::size_t>(std::ceil(static_cast<double>(maxBlock) * kSampleRate / inputRate)) + kOutputMargin) {
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_ = soxr_create(inputRate, kSampleRate, 1, &error, &io, &quality, &runtime);
    if (soxr_ == nullptr) throw std::runtime_error(soxr_strerror(error));
    const std::vector<float> silence(maxBlock, 0.0f);
    for (int i = 0; i < kPrimingBlocks; ++i) process(silence.data(), silence.size());
    // The silence still inside the filter comes out before the first sample given: left out, the
    // output keeps the input's timing, as libsoxr keeps it for a fresh stream.
    toSkip_ = static_cast<std::size_t>(std::lround(soxr_delay(soxr_)));
}

double SampleRateConverter::passBandEdge(int inputRate) {
    if (inputRate == kSampleRate) return kSampleRate / 2.0;
    // The pass band is a fraction of the lower of the two Nyquist frequencies.
    return soxr_quality_spec(SOXR_HQ, 0).passband_end * std::min(inputRate, kSampleRate) / 2.0;
}

SampleRateConverter::~SampleRateConverter() { soxr_delete(soxr_); }

std::span<const float> SampleRateConverter::process(const float* samples, std::size_t count) noexcept {
    // The output buffer holds a whole block's output, so libsoxr takes every sample given.
    std::size_t taken = 0, given = 0;
    soxr_process(soxr_, samples, count, &taken, output_.data(), output_.size(), &given);
    const std::size_t skipped = std::min(toSkip_, given);
    toSkip_ -= skipped;
    return std::span<const float>(output_.data(), given).subspan(skipped);
}

std::span<const float> SampleRateConverter::convert(const float* samples, std::size_t count) noexcept { return process(samples, count); }

std::span<const float> SampleRateConverter::flush() noexcept { return process(nullptr, 0); }

}  // namespace ws
