// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/SteadyToneAnalysis.h"
#include "measurement/Tonewheels.h"
#include "tests/PlantedTones.h"

namespace ws {
namespace {

constexpr double kAmplitude = 10000.0;  // the fundamental, in 16-bit units

class SteadyToneAnalysisTest : public ::testing::Test {
protected:
    SteadyToneAnalyser analyser;

    ToneAnalysis analyse(int tonewheel, const std::vector<Partial>& partials, double seconds) {
        const std::vector<std::int16_t> samples = PlantedTone(partials, seconds);
        const auto result = analyser.analyse(samples.data(), samples.size(), tonewheel);
        EXPECT_TRUE(result.has_value()) << tonewheel;
        return result.value_or(ToneAnalysis{});
    }
};

TEST_F(SteadyToneAnalysisTest, StretchesAreCutToFewLengths) {
    struct Case {
        std::size_t count;
        int length;
    } const cases[] = {{0, 0}, {22049, 0}, {22050, 22050}, {33074, 22050}, {44100, 44100}, {66149, 55125}, {66150, 66150}, {200000, 66150}};
    for (const Case& c : cases) EXPECT_EQ(AnalysisLength(c.count), c.length) << c.count;
    const std::vector<std::int16_t> short_ = PlantedTone({{TonewheelFreq[46], kAmplitude}}, 0.49);
    EXPECT_FALSE(analyser.analyse(short_.data(), short_.size(), 46).has_value());
}

// Another tonewheel's line planted against the fundamental (1.5 s tones): read within 1 dB and
// named. Every fifth tonewheel from where each partner is resolved, at every level.
TEST_F(SteadyToneAnalysisTest, LeakageOfResolvedTonewheelsReadsThePlantedLevel) {
    struct Partner {
        int offset;
        int lowest;  // tonewheel
    } const partners[] = {{1, 20}, {-1, 20}, {3, 13}, {7, 13}, {48, 13},
                          // The top octave's gears put 85 to 91 about 4.5 Hz above the octave of 73 to 79.
                          {12, 73}};
    for (const Partner& p : partners) {
        for (int t = p.lowest; std::max(t, t + p.offset) <= kMeasuredTonewheels; t += 5) {
            for (const double level : {-20.0, -26.0, -35.0, -45.0}) {
                const int other = t + p.offset;
                const double phase = 0.37 * t + level;
                const ToneAnalysis a = analyse(t, {{TonewheelFreq[t], kAmplitude}, {TonewheelFreq[other], kAmplitude * DbToRatio(level), phase}}, 1.5);
                ASSERT_TRUE(a.leakageDb.has_value()) << t << " + " << p.offset;
                EXPECT_NEAR(*a.leakageDb, level, 1.0) << t << " + " << p.offset;
                EXPECT_EQ(a.leakageFrom, other) << t << " + " << p.offset << " at " << level;
            }
        }
    }
}

// Lines on the fundamental or a harmonic up to the 8th are listed as not resolved and never read
// as leakage: what is left is the recording's own noise.
TEST_F(SteadyToneAnalysisTest, PartnersOnTheToneItselfAreNotResolved) {
    struct Case {
        int tonewheel;
        int other;
        double seconds;
    } const cases[] = {
        {13, 25, 1.5}, {30, 42, 1.5}, {60, 72, 1.5}, {72, 84, 1.5},  // the octave partner lies on k2
        {13, 14, 1.5}, {5, 6, 1.5}, {2, 1, 1.5},                     // neighbours closer than the window resolves
        {30, 31, 0.5}, {20, 21, 0.5},                                // ... in a half-second stretch
        {20, 56, 1.5},                                               // the 8th harmonic still counts as one
        {79, 91, 1.0},                                               // 4.6 Hz off the octave: 1 s is too short
    };
    for (const Case& c : cases) {
        const ToneAnalysis a =
            analyse(c.tonewheel, {{TonewheelFreq[c.tonewheel], kAmplitude}, {TonewheelFreq[c.other], kAmplitude * DbToRatio(-20.0), 1.1}}, c.seconds);
        EXPECT_TRUE(std::binary_search(a.notResolved.begin(), a.notResolved.end(), c.other)) << c.tonewheel << " / " << c.other;
        EXPECT_NE(a.leakageFrom, c.other) << c.tonewheel << " / " << c.other;
        ASSERT_TRUE(a.leakageDb.has_value());
        EXPECT_LT(*a.leakageDb, -70.0) << c.tonewheel << " / " << c.other;
    }
}

// Harmonics of 1 s tones within 3 % of their planted value, empty from where the Nyquist frequency
// cuts them off; a pure tone reads under 0.1 % everywhere.
TEST_F(SteadyToneAnalysisTest, HarmonicsReadAtTheirInterpolatedPeaks) {
    const std::array<double, 6> planted{6.0, 3.5, 1.2, 2.0, 0.6, 1.5};  // per cent, k2 to k7
    constexpr double kOneSecondBin = 1.0;                               // Hz
    for (int t = 13; t <= kMeasuredTonewheels; t += 2) {
        const double f = TonewheelFreq[t] * std::exp2(7.0 / 1200.0);
        std::vector<Partial> partials{{f, kAmplitude}};
        for (size_t i = 0; i < planted.size(); ++i)
            if ((i + 2) * f < kSampleRate / 2.0) partials.push_back({(i + 2) * f, kAmplitude * planted[i] / 100.0, 0.7 * i + t});
        const ToneAnalysis a = analyse(t, partials, 1.0);
        double sumOfSquares = 0.0;
        for (size_t i = 0; i < planted.size(); ++i) {
            const bool below = (i + 2) * f + kResolutionBins * kOneSecondBin < kSampleRate / 2.0;
            ASSERT_EQ(a.harmonics[i].has_value(), below) << t << " k" << i + 2;
            if (!below) continue;
            EXPECT_NEAR(*a.harmonics[i], planted[i], 0.03 * planted[i]) << t << " k" << i + 2;
            sumOfSquares += planted[i] * planted[i];
        }
        ASSERT_EQ(a.thd.has_value(), a.harmonics[0].has_value()) << t;
        if (a.thd) {
            EXPECT_NEAR(*a.thd, std::sqrt(sumOfSquares), 0.03 * std::sqrt(sumOfSquares)) << t;
        }
    }
    for (int t = 1; t <= kMeasuredTonewheels; t += 3) {
        const ToneAnalysis a = analyse(t, {{TonewheelFreq[t], kAmplitude, 0.2}}, 1.0);
        for (const auto& k : a.harmonics) EXPECT_LT(k.value_or(0.0), 0.1) << t;
        EXPECT_LT(a.thd.value_or(0.0), 0.1) << t;
    }
}

TEST_F(SteadyToneAnalysisTest, CentsOfOneSecondTones) {
    for (int t = 13; t <= kMeasuredTonewheels; ++t) {
        const double cents = 4.3 * (t % 7 - 3);
        const ToneAnalysis a = analyse(t, {{TonewheelFreq[t] * std::exp2(cents / 1200.0), kAmplitude, 0.1 * t}}, 1.0);
        EXPECT_EQ(a.samples, 44100);
        EXPECT_NEAR(a.cents, cents, 0.2) << t;
        EXPECT_NEAR(a.frequency, TonewheelFreq[t] * std::exp2(cents / 1200.0), 1e-3 * TonewheelFreq[t]) << t;
    }
}

}  // namespace
}  // namespace ws
