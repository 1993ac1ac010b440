// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/Spectrum4096.h"

namespace ws {
namespace {

// The bin is the number of cycles in the block and may be fractional; 41.5 puts the tone halfway
// between two bins. The amplitude may not exceed 32767, or the peaks would not fit in 16 bits.
std::array<std::int16_t, kSampleCount> sineBlock(double bin, double amplitude, double phase = 0.0) {
    std::array<std::int16_t, kSampleCount> block{};
    for (int n = 0; n < kSampleCount; ++n)
        block[static_cast<size_t>(n)] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * bin * n / kSampleCount + phase)));
    return block;
}

// Signals with known answers under the Hann window and the 2|X|/N scale.
TEST(Spectrum4096Test, KnownSignalsGiveKnownMagnitudes) {
    struct Expected {
        int bin;
        float magnitude;
    };
    struct Case {
        const char* name;
        std::array<std::int16_t, kSampleCount> samples;
        std::vector<Expected> expected;
        int quietFrom;  // every bin from here on is within 1e-5 of 0; -1: not checked
    };
    std::array<std::int16_t, kSampleCount> halfScaleDc{};
    halfScaleDc.fill(16384);
    // The Hann window's scalloping between two bins: sin(pi/2) / (pi/2) / (1 - 1/4) / 2.
    const float between = static_cast<float>(2.0 / std::numbers::pi / 0.75 / 2.0);
    // Half scale is 16384 / 32768 = 0.5, which the window leaves at 0.5 in bin 0 and halves in bin
    // 1. A sine on a bin peaks at 0.5 with 0.25 on each side. Halfway between bins both get about
    // 0.424, and the leakage reaches further out, so no quiet range is checked.
    const Case cases[] = {
        {"silence", {}, {}, 0},
        {"half-scale DC", halfScaleDc, {{0, 0.5f}, {1, 0.25f}, {2, 0.0f}}, 2},
        {"full-scale sine on bin 41", sineBlock(41, 32767), {{40, 0.25f}, {41, 0.5f}, {42, 0.25f}, {39, 0.0f}}, 43},
        {"full-scale sine between bins 41 and 42", sineBlock(41.5, 32767), {{41, between}, {42, between}}, -1},
    };
    // One object serves every case, so anything kept from the bin 41 block would disturb the next
    // result.
    Spectrum4096 spectrum;
    for (const Case& c : cases) {
        std::array<float, kSpectrumBins> magnitudes;
        // A magnitude cannot be negative, so a checked bin that compute leaves unwritten fails.
        magnitudes.fill(-1.0f);
        spectrum.compute(c.samples, magnitudes);
        for (const Expected& e : c.expected)
            EXPECT_NEAR(magnitudes[static_cast<size_t>(e.bin)], e.magnitude, 1e-4) << c.name << ", bin " << e.bin;
        if (c.quietFrom >= 0) {
            // ASSERT ends the test at the first loud bin instead of reporting each one.
            for (int k = c.quietFrom; k < kSpectrumBins; ++k)
                ASSERT_NEAR(magnitudes[static_cast<size_t>(k)], 0.0f, 1e-5) << c.name << ", bin " << k;
        }
    }
}

}  // namespace
}  // namespace ws
