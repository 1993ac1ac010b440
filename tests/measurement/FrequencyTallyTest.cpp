// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "common/RecordingCanvas.h"
#include "measurement/FrequencyTally.h"
#include "measurement/Spectrum4096.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/Tonewheels.h"
#include "tests/PlantedTones.h"

namespace ws {
namespace {

double CentsBetween(double a, double b) { return 1200.0 * std::log2(a / b); }

// What the 60 ms instrument reads of each tick of a recording: the real spectrum and analysis of
// the 4096 samples that end every 2646 samples.
std::vector<double> TickReadings(const std::vector<std::int16_t>& recording) {
    Spectrum4096 transform;
    RecordingCanvas canvas;
    MeasurementState state;
    std::vector<double> readings;
    for (std::size_t end = kSampleCount; end <= recording.size(); end += 2646) {
        std::copy(recording.begin() + static_cast<std::ptrdiff_t>(end - kSampleCount),
                  recording.begin() + static_cast<std::ptrdiff_t>(end), state.SampleBuffer.begin());
        transform.compute(state.SampleBuffer, state.SpectrumData);
        canvas.clear();
        AnalyzeSpectrum(canvas, 483, 238, state, true, 0, true);
        readings.push_back(state.MeasuredFrequency);
    }
    return readings;
}

// Up to its exact readings the median is the exact one; beyond, within the stated error of it,
// for the readings the instrument takes of planted recordings (a generator drifting while it
// warms up, a tone under noise, a low tonewheel whose readings scatter most) and for readings
// spread wider than any steady tone's.
TEST(FrequencyTallyTest, TheMedianIsExactAtFirstAndThenWithinItsStatedError) {
    std::mt19937 random(35);
    std::normal_distribution<double> noise(0.0, 1200.0);
    std::vector<std::int16_t> noisy = PlantedTone({{TonewheelFreq[52] * std::exp2(3.3 / 1200.0), 6000.0}}, 40.0);
    for (std::int16_t& s : noisy) s = static_cast<std::int16_t>(std::clamp(s + std::lround(noise(random)), -32768l, 32767l));
    std::normal_distribution<double> wide(0.0, 4.0);
    std::vector<double> scattered;
    for (int i = 0; i < 20000; ++i) scattered.push_back(TonewheelFreq[70] * std::exp2(wide(random) / 1200.0));
    const struct {
        const char* what;
        std::vector<double> readings;
    } cases[] = {
        {"a drifting tonewheel 46", TickReadings(DriftingTone(TonewheelFreq[46], 9000.0, {3.0, 1.0}, 2.5, 60.0))},
        {"tonewheel 52 under noise", TickReadings(noisy)},
        {"tonewheel 5 drifting", TickReadings(DriftingTone(TonewheelFreq[5], 9000.0, {20.0, 8.0}, 4.0, 30.0))},
        {"20000 readings 4 cents apart", scattered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.readings.size(), 2u * FrequencyTally::kExactReadings);
        FrequencyTally tally;
        std::vector<double> soFar;
        for (const double reading : c.readings) {
            tally.add(reading);
            soFar.push_back(reading);
            if (soFar.size() <= static_cast<size_t>(FrequencyTally::kExactReadings)) {
                ASSERT_EQ(*tally.median(), Median(soFar)) << soFar.size() << " readings";
            } else if (soFar.size() % 97 == 0 || soFar.size() == c.readings.size()) {
                ASSERT_LE(std::abs(CentsBetween(*tally.median(), Median(soFar))), FrequencyTally::kMedianErrorCents + 1e-9)
                    << soFar.size() << " readings";
            }
        }
        EXPECT_EQ(tally.count(), static_cast<int>(c.readings.size()));
        EXPECT_TRUE(tally.exactReadings().empty());
    }
}

// Even counts take the mean of the two middle readings, also when they lie in bins far apart.
TEST(FrequencyTallyTest, BinsGiveTheMiddleOfTheirRange) {
    FrequencyTally tally;
    for (int i = 0; i < 40; ++i) tally.add(440.0);
    for (int i = 0; i < 40; ++i) tally.add(450.0);
    EXPECT_EQ(tally.bins().size(), 2u);
    EXPECT_NEAR(CentsBetween(*tally.median(), 445.0), 0.0, 0.01) << "the mean of 440 and 450, each within 0.005 cents";
    tally.add(440.0);
    EXPECT_NEAR(CentsBetween(*tally.median(), 440.0), 0.0, FrequencyTally::kMedianErrorCents);
    EXPECT_FALSE(FrequencyTally{}.median().has_value());
}

TEST(FrequencyTallyTest, PartsReadBackOrAreRefused) {
    FrequencyTally binned;
    for (int i = 0; i < 100; ++i) binned.add(300.0 + 0.01 * i);
    const std::optional<FrequencyTally> back = FrequencyTally::fromParts(binned.bins(), binned.exactReadings());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, binned);
    // A file of an earlier version: every reading, read into bins as the ticks would have.
    std::vector<double> every;
    for (int i = 0; i < 100; ++i) every.push_back(300.0 + 0.01 * i);
    EXPECT_EQ(FrequencyTally::fromParts({}, every), binned);

    const std::vector<FrequencyTally::Bin> bin{{600000, 3}};
    const struct {
        const char* what;
        std::vector<FrequencyTally::Bin> bins;
        std::vector<double> readings;
    } refused[] = {
        {"an empty bin", {{600000, 0}}, {}},
        {"bins out of order", {{600002, 1}, {600001, 1}}, {}},
        {"a bin twice", {{600001, 1}, {600001, 2}}, {}},
        {"a bin below 1 Hz", {{-5, 1}}, {}},
        {"a bin beyond any tone", {{std::numeric_limits<std::int32_t>::max(), 1}}, {}},
        {"a reading of 0 Hz", bin, {0.0}},
        {"a reading that is no number", {}, {std::nan("")}},
    };
    for (const auto& c : refused) EXPECT_FALSE(FrequencyTally::fromParts(c.bins, c.readings).has_value()) << c.what;
}

}  // namespace
}  // namespace ws
