// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Brings one channel of samples at another rate to the 44100 per second that the analysis is
// built on (its 4096-point spectrum, bin width and peak window), with libsoxr at high quality:
// passband flat within 0.01 dB to 20 kHz, stopband below -100 dB. Used by recordings on the
// reading thread and by devices on their callback thread: nothing is allocated after
// construction, so a device's callback may convert.
#include <cstddef>
#include <span>
#include <vector>

struct soxr;

namespace ws {

class SampleRateConverter {
public:
    // The rates taken. Below 8000 a tonewheel generator's highest wheels (above 5 kHz) are lost.
    static constexpr int kLowestRate = 8000;
    static constexpr int kHighestRate = 384000;
    static bool accepts(int inputRate) { return inputRate >= kLowestRate && inputRate <= kHighestRate; }
    // The highest frequency, in Hz, that a source at inputRate still holds after the conversion:
    // the end of the filter's flat pass band. A source at 44100 is not converted: its Nyquist
    // frequency. Above it a line comes out attenuated or not at all.
    static double passBandEdge(int inputRate);

    // inputRate: accepts(inputRate) holds. maxBlock: the most samples one convert is given.
    SampleRateConverter(int inputRate, std::size_t maxBlock);
    ~SampleRateConverter();
    SampleRateConverter(const SampleRateConverter&) = delete;
    SampleRateConverter& operator=(const SampleRateConverter&) = delete;

    // Takes count (at most maxBlock) samples, full scale +-1.0, and gives the samples at 44100
    // per second that are ready, valid until the next call. The filter holds back a few
    // milliseconds of them until later calls or flush.
    std::span<const float> convert(const float* samples, std::size_t count) noexcept;
    // The end of the input: gives what the filter still holds, in as many calls as it takes,
    // then nothing.
    std::span<const float> flush() noexcept;

private:
    std::span<const float> process(const float* samples, std::size_t count) noexcept;

    soxr* soxr_;
    std::vector<float> output_;
    std::size_t toSkip_ = 0;  // output samples still to leave out: the silence it was made with
};

}  // namespace ws
