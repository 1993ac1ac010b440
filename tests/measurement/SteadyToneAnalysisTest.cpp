// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/SteadyToneAnalysis.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/SampleRateConverter.h"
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
    } const partners[] = {{1, 20}, {-1, 20}, {3, 13}, {7, 13}, {41, 13},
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

// Lines on the fundamental or any of its harmonics are listed as not resolved and never read
// as leakage: what is left is the recording's own noise, far below the floor.
TEST_F(SteadyToneAnalysisTest, PartnersOnTheToneItselfAreNotResolved) {
    struct Case {
        int tonewheel;
        int other;
        double seconds;
    } const cases[] = {
        {13, 25, 1.5}, {30, 42, 1.5}, {60, 72, 1.5}, {72, 84, 1.5},  // the octave partner lies on k2
        {13, 14, 1.5}, {5, 6, 1.5}, {2, 1, 1.5},                     // neighbours closer than the window resolves
        {30, 31, 0.5}, {20, 21, 0.5},                                // ... in a half-second stretch
        {1, 56, 1.5},                                                // on a pedal tone's 24th harmonic
        {1, 49, 1.5}, {12, 60, 1.5},                                 // the partner on a pedal tone's 16th
        {79, 91, 1.0},                                               // 4.6 Hz off the octave: 1 s is too short
    };
    for (const Case& c : cases) {
        const ToneAnalysis a =
            analyse(c.tonewheel, {{TonewheelFreq[c.tonewheel], kAmplitude}, {TonewheelFreq[c.other], kAmplitude * DbToRatio(-20.0), 1.1}}, c.seconds);
        EXPECT_TRUE(std::binary_search(a.notResolved.begin(), a.notResolved.end(), c.other)) << c.tonewheel << " / " << c.other;
        EXPECT_FALSE(a.leakageDb.has_value()) << c.tonewheel << " / " << c.other << ": " << a.leakageDb.value_or(0) << " from " << a.leakageFrom;
        EXPECT_EQ(a.leakageBelowDb, kLeakageFloorDb) << c.tonewheel << " / " << c.other;
    }
}

// Above the pedal range a tone's own harmonics above the 7th lie far below any leak that matters:
// a line there is the tonewheel's that lies there, the compartment partner four octaves up most
// of all.
TEST_F(SteadyToneAnalysisTest, PartnersAboveTheSeventhHarmonicAreNamed) {
    struct Case {
        int tonewheel;
        int other;
    } const cases[] = {{13, 61}, {20, 68}, {30, 78}, {43, 91}, {20, 56}};
    for (const Case& c : cases) {
        const ToneAnalysis a =
            analyse(c.tonewheel, {{TonewheelFreq[c.tonewheel], kAmplitude}, {TonewheelFreq[c.other], kAmplitude * DbToRatio(-20.0), 1.1}}, 1.5);
        ASSERT_TRUE(a.leakageDb.has_value()) << c.tonewheel << " / " << c.other;
        EXPECT_NEAR(*a.leakageDb, -20.0, 0.5) << c.tonewheel << " / " << c.other;
        EXPECT_EQ(a.leakageFrom, c.other) << c.tonewheel;
        EXPECT_FALSE(std::binary_search(a.notResolved.begin(), a.notResolved.end(), c.other)) << c.tonewheel;
    }
}

// Hum is read line by line: a line that is not there hides no leak, and a value holds hum only
// where a line found lies among its bins strongly enough to move what is printed.
TEST_F(SteadyToneAnalysisTest, OnlyTheLinesOfHumFoundCount) {
    const auto humLines = [](std::vector<std::pair<int, double>> lines) {
        std::vector<Partial> partials;
        for (const auto& [hz, db] : lines) partials.push_back({static_cast<double>(hz), kAmplitude * DbToRatio(db), 0.3 * hz});
        return partials;
    };
    const auto with = [](std::vector<Partial> a, const std::vector<Partial>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Tonewheel 42 (349.09 Hz) leaks into 41 where the 350 Hz line of hum would lie, but only
    // 50 to 150 Hz are there.
    const ToneAnalysis leak = analyse(41, with({{TonewheelFreq[41], kAmplitude}, {TonewheelFreq[42], kAmplitude * DbToRatio(-26.0), 0.7}},
                                               humLines({{50, -30.0}, {100, -30.0}, {150, -30.0}})),
                                      1.5);
    EXPECT_EQ(leak.humFamily, 50);
    EXPECT_EQ(leak.humTopHz, 150);
    ASSERT_TRUE(leak.leakageDb.has_value());
    EXPECT_EQ(leak.leakageFrom, 42);
    EXPECT_NEAR(*leak.leakageDb, -26.0, 0.5);

    struct Case {
        const char* name;
        int tonewheel;
        std::vector<double> harmonics;  // per cent, k2 on
        std::vector<std::pair<int, double>> hum;
        bool humOnTone;
    } const cases[] = {
        // Strong hum far below, a line too weak to move anything on the tone.
        {"42 beside a faint 350 Hz line", 42, {}, {{50, -15.0}, {100, -25.0}, {350, -75.0}}, false},
        // k6 of tonewheel 11 lies 0.4 Hz from the 350 Hz line, which cannot be read there: it is
        // taken from the lines found beside it.
        {"11 under hum at -45 dB", 11, {3.0, 2.0, 1.0, 1.0, 2.0}, {{50, -45.0}, {100, -45.0}, {200, -45.0}, {300, -45.0}, {350, -45.0}, {400, -45.0}}, true},
        {"11 under hum at -100 dB", 11, {3.0, 2.0, 1.0, 1.0, 2.0}, {{50, -100.0}, {100, -100.0}, {300, -100.0}, {350, -100.0}, {400, -100.0}}, false},
    };
    for (const Case& c : cases) {
        const double f = TonewheelFreq[static_cast<size_t>(c.tonewheel)];
        std::vector<Partial> tone{{f, kAmplitude}};
        for (size_t h = 0; h < c.harmonics.size(); ++h) tone.push_back({(h + 2.0) * f, kAmplitude * c.harmonics[h] / 100.0, 0.4 * h});
        const ToneAnalysis a = analyse(c.tonewheel, with(tone, humLines(c.hum)), 1.5);
        EXPECT_EQ(a.humOnTone, c.humOnTone) << c.name;
    }
}

// The pedal range's complex tonewheels carry strong harmonics far above the 8th: none of them is
// read as another tonewheel leaking in.
TEST_F(SteadyToneAnalysisTest, PedalHarmonicsAreNoLeakage) {
    for (int t = 1; t <= kPedalTonewheels; ++t) {
        const double f = TonewheelFreq[t] * std::exp2(3.0 / 1200.0);
        std::vector<Partial> partials{{f, kAmplitude}};
        for (int h = 2; h <= 16; ++h) partials.push_back({h * f, kAmplitude * DbToRatio(h <= 8 ? -12.0 : -20.0 - 15.0 * (h - 9) / 7.0), 0.3 * h});
        const ToneAnalysis a = analyse(t, partials, 1.5);
        EXPECT_FALSE(a.leakageDb.has_value()) << t << ": " << a.leakageDb.value_or(0) << " from " << a.leakageFrom;
        EXPECT_EQ(a.leakageBelowDb, kLeakageFloorDb) << t;
        EXPECT_EQ(a.humFamily, 0) << t;
    }
}

// Mains hum, 50 or 60 Hz with its harmonics at -30 dB under the tone: measured as hum, its lines
// kept out of the leakage, while a real neighbour at -26 dB is still read and named.
TEST_F(SteadyToneAnalysisTest, MainsHumIsMeasuredAndNotReadAsLeakage) {
    for (const int mains : {50, 60}) {
        for (const int t : {20, 27, 35, 46, 58, 70, 80}) {
            for (const bool neighbour : {false, true}) {
                const double f = TonewheelFreq[t];
                std::vector<Partial> partials{{f, kAmplitude}};
                for (int n = 1; n * mains <= 1000; ++n) partials.push_back({n * mains * 1.0005, kAmplitude * DbToRatio(-30.0), 0.9 * n});
                if (neighbour) partials.push_back({TonewheelFreq[t + 1], kAmplitude * DbToRatio(-26.0), 0.2});
                const ToneAnalysis a = analyse(t, partials, 1.5);
                const std::string name = std::to_string(mains) + " Hz, " + std::to_string(t) + (neighbour ? " with 1 up" : "");
                EXPECT_EQ(a.humFamily, mains) << name;
                ASSERT_TRUE(a.humDb.has_value()) << name;
                // At most 20 lines at -30 dB each: -17 dB together.
                EXPECT_GT(*a.humDb, -30.5) << name;
                EXPECT_LT(*a.humDb, -16.5) << name;
                // A neighbour within resolution of a line of hum cannot be told apart from it.
                // (1.5 s: 6 bins are 4 Hz.)
                double fromHum = 1000.0;
                for (int n = 1; n * mains <= 1000; ++n) fromHum = std::min(fromHum, std::abs(TonewheelFreq[t + 1] - n * mains));
                const bool clear = fromHum > 4.5;
                if (neighbour && clear) {
                    ASSERT_TRUE(a.leakageDb.has_value()) << name;
                    EXPECT_NEAR(*a.leakageDb, -26.0, 0.5) << name;
                    EXPECT_EQ(a.leakageFrom, t + 1) << name;
                } else {
                    EXPECT_LT(a.leakageDb.value_or(-100.0), -60.0) << name << " from " << a.leakageFrom;
                    if (fromHum < 3.5) {
                        EXPECT_TRUE(std::binary_search(a.notResolved.begin(), a.notResolved.end(), t + 1)) << name;
                    }
                }
            }
        }
    }
    // Hum alone, where tonewheel 32 (196 Hz) is searched: the tone found is the 4th line of hum.
    std::vector<Partial> hum;
    for (int n = 1; n * 50 <= 1000; ++n) hum.push_back({n * 50.0, kAmplitude / 10, 0.5 * n});
    const ToneAnalysis gap = analyse(32, hum, 1.0);
    EXPECT_NEAR(gap.frequency, 200.0, 0.05);
    EXPECT_EQ(gap.humFamily, 50);
    EXPECT_TRUE(gap.humOnTone);
    // A tone clear of the hum lines is not taken for hum.
    std::vector<Partial> clear{{TonewheelFreq[33], kAmplitude}};
    for (int n = 1; n * 50 <= 1000; ++n) clear.push_back({n * 50.0, kAmplitude * DbToRatio(-40.0), 0.5 * n});
    EXPECT_FALSE(analyse(33, clear, 1.0).humOnTone);  // 207.57 Hz, 7.6 Hz above 200
}

// A generator warming up: +-0.5 cents over the 1.5 s, harmonics gliding with the tone. Each
// line's power summed over its main lobe keeps k2 to k7 within 3 %.
TEST_F(SteadyToneAnalysisTest, HarmonicsOfADriftingToneKeepTheirLevel) {
    const std::vector<double> planted{6.0, 3.5, 1.2, 2.0, 0.6, 1.5};  // per cent, k2 to k7
    for (int t = 49; t <= kMeasuredTonewheels; t += 2) {
        const double f = TonewheelFreq[t];
        std::vector<double> below;
        for (size_t i = 0; i < planted.size() && (i + 2) * f < 20000.0; ++i) below.push_back(planted[i]);
        const std::vector<std::int16_t> samples = DriftingTone(f, kAmplitude, below, 0.5, 1.5);
        const auto a = analyser.analyse(samples.data(), samples.size(), t);
        ASSERT_TRUE(a.has_value()) << t;
        double sumOfSquares = 0.0;
        for (size_t i = 0; i < below.size(); ++i) {
            ASSERT_TRUE(a->harmonics[i].has_value()) << t << " k" << i + 2;
            EXPECT_NEAR(*a->harmonics[i], below[i], 0.03 * below[i]) << t << " k" << i + 2;
            sumOfSquares += below[i] * below[i];
        }
        ASSERT_TRUE(a->thd.has_value()) << t;
        EXPECT_NEAR(*a->thd, std::sqrt(sumOfSquares), 0.03 * std::sqrt(sumOfSquares)) << t;
    }
}

// Only a line at a tonewheel's own frequency is named; a partner too close to a harmonic to be
// told apart empties that harmonic and is named there instead of adding to it; below the floor
// no tonewheel is named.
TEST_F(SteadyToneAnalysisTest, OnlyWhatIsResolvedIsNamed) {
    const double f61 = TonewheelFreq[61];
    // Tonewheel 85 lies 4.5 Hz above the 4th harmonic of 61: 4.5 bins of a 1 s stretch.
    const ToneAnalysis partner = analyse(61, {{f61, kAmplitude}, {2 * f61, kAmplitude * 0.03, 0.1}, {4 * f61, kAmplitude * 0.0053, 0.4},
                                              {TonewheelFreq[85], kAmplitude * 0.08, 0.9}}, 1.0);
    EXPECT_FALSE(partner.harmonics[2].has_value()) << partner.harmonics[2].value_or(0);
    EXPECT_EQ(partner.harmonicPartners[2], 85);
    EXPECT_NEAR(partner.harmonics[0].value_or(0), 3.0, 0.09);
    EXPECT_NEAR(partner.thd.value_or(0), 3.0, 0.09);  // over the harmonics measured
    // The same partner far weaker leaves the harmonic as it is.
    const ToneAnalysis weak = analyse(61, {{f61, kAmplitude}, {4 * f61, kAmplitude * 0.0053, 0.4},
                                           {TonewheelFreq[85], kAmplitude * DbToRatio(-75.0), 0.9}}, 1.0);
    EXPECT_NEAR(weak.harmonics[2].value_or(0), 0.53, 0.016);
    EXPECT_EQ(weak.harmonicPartners[2], 0);

    // A line 1.5 bins above tonewheel 50's frequency, which a search of a bin either side missed.
    const double bin = 44100.0 / 66150;
    const ToneAnalysis beside = analyse(46, {{TonewheelFreq[46], kAmplitude}, {TonewheelFreq[50] + 1.5 * bin, kAmplitude * DbToRatio(-30.0), 0.3}}, 1.5);
    EXPECT_NE(beside.leakageFrom, 50);
    EXPECT_FALSE(beside.leakageDb.has_value()) << beside.leakageDb.value_or(0) << " from " << beside.leakageFrom;

    // A neighbour at -85 dB: below -80, nothing is named.
    const ToneAnalysis faint = analyse(46, {{TonewheelFreq[46], 30000.0}, {TonewheelFreq[47], 30000.0 * DbToRatio(-85.0), 0.3}}, 1.5);
    EXPECT_FALSE(faint.leakageDb.has_value()) << faint.leakageDb.value_or(0) << " from " << faint.leakageFrom;
    EXPECT_EQ(faint.leakageBelowDb, kLeakageFloorDb);
    // Noise 30 dB under the tone: a neighbour at -70 dB lies below the floor, which is read instead.
    std::vector<std::int16_t> noisy = PlantedTone({{TonewheelFreq[46], kAmplitude}, {TonewheelFreq[47], kAmplitude * DbToRatio(-70.0), 0.3}}, 1.5);
    std::uint32_t seed = 12345;
    for (auto& sample : noisy) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(sample + (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 2.0 * kAmplitude * DbToRatio(-30.0));
    }
    const auto floor = analyser.analyse(noisy.data(), noisy.size(), 46);
    ASSERT_TRUE(floor.has_value());
    EXPECT_FALSE(floor->leakageDb.has_value()) << floor->leakageDb.value_or(0) << " from " << floor->leakageFrom;
    ASSERT_TRUE(floor->leakageBelowDb.has_value());
    EXPECT_GT(*floor->leakageBelowDb, -65.0);
    EXPECT_LT(*floor->leakageBelowDb, -45.0);
}

// What a recording at 8000 or 11025 per second holds after its conversion ends at the
// converter's pass band: lines above it are empty, a fundamental there is beyond the recording.
TEST_F(SteadyToneAnalysisTest, LinesBeyondTheRecordingAreEmpty) {
    for (const int rate : {8000, 11025}) {
        const double edge = SampleRateConverter::passBandEdge(rate);
        EXPECT_GT(edge, 0.9 * rate / 2) << rate;
        EXPECT_LT(edge, 0.92 * rate / 2) << rate;
        for (int t = 13; t <= kMeasuredTonewheels; t += 3) {
            const double f = TonewheelFreq[t];
            std::vector<Partial> partials{{f, kAmplitude}};
            for (int h = 2; h <= 7; ++h) partials.push_back({h * f, kAmplitude * 0.02, 0.1 * h});
            const std::vector<std::int16_t> samples = PlantedTone(partials, 1.0);
            const auto a = analyser.analyse(samples.data(), samples.size(), t, edge);
            ASSERT_TRUE(a.has_value());
            const std::string name = std::to_string(rate) + ": " + std::to_string(t);
            if (f + 20.0 < edge) {
                EXPECT_FALSE(a->beyondRecording) << name;
            }
            if (f > edge) {
                EXPECT_TRUE(a->beyondRecording) << name;
                EXPECT_FALSE(a->thd || a->leakageDb || a->leakageBelowDb) << name;
            }
            for (int h = 2; h <= 7; ++h) {
                if (h * f + 10.0 < edge) {
                    EXPECT_NEAR(a->harmonics[h - 2].value_or(0), 2.0, 0.06) << name << " k" << h;
                }
                if (h * f > edge) {
                    EXPECT_FALSE(a->harmonics[h - 2].has_value()) << name << " k" << h;
                }
            }
        }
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
