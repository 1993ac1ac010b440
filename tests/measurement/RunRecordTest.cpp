#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/RunRecord.h"
#include "measurement/Spectrum4096.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/TonewheelRanges.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

struct Partial {
    double frequency;  // Hz
    double amplitude;  // 16-bit units
    double phase = 0.0;
};

std::array<std::int16_t, kSampleCount> block(const std::vector<Partial>& partials) {
    std::array<std::int16_t, kSampleCount> samples{};
    for (int n = 0; n < kSampleCount; ++n) {
        double v = 0.0;
        for (const Partial& p : partials) v += p.amplitude * std::sin(2.0 * std::numbers::pi * p.frequency * n / kSampleRate + p.phase);
        samples[static_cast<size_t>(n)] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    }
    return samples;
}

double dB(double decibels) { return std::pow(10.0, decibels / 20.0); }

class RunRecordTest : public ::testing::Test {
protected:
    Spectrum4096 fft;
    MeasurementState state;

    // A valid tick of tonewheel as the tick leaves the state: the block, its spectrum and the
    // frequency measured from it (here the true one).
    void tick(int tonewheel, const std::vector<Partial>& partials) {
        state.SampleBuffer = block(partials);
        fft.compute(state.SampleBuffer, state.SpectrumData);
        state.DetectedTonewheel = tonewheel;
        state.MeasuredFrequency = partials.front().frequency;
    }
    double leakage(int tonewheel, const std::vector<Partial>& partials) {
        tick(tonewheel, partials);
        return LeakageDb(state.SpectrumData, state.MeasuredFrequency, tonewheel);
    }
};

// Every tonewheel's own window spread, between bins and on them, stays out of its leakage, also
// where a neighbour lies 2 to 5 bins away, among the window's side lobes.
TEST_F(RunRecordTest, AClean16BitToneLeaksNothing) {
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        for (const double cents : {0.0, 15.0, -23.0}) {
            const double f = TonewheelFreq[static_cast<size_t>(t)] * std::exp2(cents / 1200.0);
            EXPECT_LT(leakage(t, {{f, 12000.0, 0.3}}), -60.0) << t << " at " << cents << " cents";
        }
    }
}

TEST_F(RunRecordTest, LeakageIsTheStrongestLineAtAnotherTonewheel) {
    struct Case {
        const char* what;
        int tonewheel;
        std::vector<Partial> partials;
        double low, high;  // dB
    };
    const auto f = [](int t, double cents = 0.0) { return TonewheelFreq[static_cast<size_t>(t)] * std::exp2(cents / 1200.0); };
    const double floorDb = 20 * std::log10(kDisplayFloor / (32000.0 / 32768.0 / 2.0));
    const Case cases[] = {
        {"the next tonewheel at -25 dB", 70, {{f(70), 10000}, {f(71), 10000 * dB(-25), 1.0}}, -26.0, -24.0},
        {"a lower tonewheel at -40 dB", 40, {{f(40), 10000}, {f(33), 10000 * dB(-40), 2.5}}, -41.0, -39.0},
        {"the strongest of two lines counts", 60, {{f(60), 10000}, {f(61), 10000 * dB(-45)}, {f(30), 10000 * dB(-28)}}, -29.0, -27.0},
        {"leaking lines move with the generator's speed", 70, {{f(70, 15), 10000}, {f(71, 15), 10000 * dB(-25)}}, -26.0, -24.0},
        // Neighbours 2.4 and 4.9 bins away sit among the fundamental's own side lobes, which add
        // to or take from them by their phases: read within 3 dB.
        {"the semitone below A4 at -25 dB", 46, {{f(46), 10000}, {f(45), 10000 * dB(-25), 2.0}}, -28.0, -22.0},
        {"a neighbour at -50 dB", 58, {{f(58), 10000}, {f(59), 10000 * dB(-50), 0.7}}, -53.0, -47.0},
        // 2nd and 3rd harmonic of tonewheel 30 lie within a bin of tonewheels 42 and 49; the 16th
        // of tonewheel 20 within a bin of tonewheel 68, its partner four octaves up.
        {"harmonics on other tonewheels are not leakage", 30, {{f(30), 10000}, {2 * f(30), 2000}, {3 * f(30), 1500}}, -200.0, -60.0},
        {"a partner four octaves up is a harmonic", 20, {{f(20), 10000}, {f(68), 10000 * dB(-30)}}, -200.0, -60.0},
        {"a silent line reads as the floor", 46, {{f(46), 32000}}, floorDb - 0.5, floorDb + 0.5},
    };
    for (const Case& c : cases) {
        const double measured = leakage(c.tonewheel, c.partials);
        EXPECT_GE(measured, c.low) << c.what;
        EXPECT_LE(measured, c.high) << c.what;
    }
}

TEST_F(RunRecordTest, RecordKeepsMediansClippingAndTicksPerTonewheel) {
    RunRecord record;
    const double a4 = TonewheelFreq[46];
    for (const double cents : {10.0, 12.0, 30.0, 11.0}) {  // one stray reading does not move the median
        tick(46, {{a4 * std::exp2(cents / 1200.0), 8000}, {TonewheelFreq[34], 8000 * dB(-30)}});
        record.addValidTick(state, 1.0);
    }
    tick(20, {{TonewheelFreq[20], 32767}});
    record.addValidTick(state, 1.0);

    const TonewheelRun a = record.tonewheel(46);
    EXPECT_EQ(a.validTicks, 4);
    EXPECT_NEAR(*a.cents, 11.5, 1e-3);
    EXPECT_NEAR(*a.frequency, a4 * std::exp2(11.5 / 1200.0), 1e-3);
    EXPECT_NEAR(*a.leakageDb, -30.0, 1.0);
    EXPECT_FALSE(a.clipped);
    EXPECT_TRUE(record.tonewheel(20).clipped);
    EXPECT_EQ(record.tonewheel(21).validTicks, 0);
    EXPECT_FALSE(record.tonewheel(21).frequency.has_value());
    EXPECT_EQ(record.measuredCount(), 2);
    EXPECT_EQ(MeasuredStatusText(record), "2 of 91 measured; missing 1-19, 21-45, 47-91");

    record.clear();
    EXPECT_EQ(MeasuredStatusText(record), "0 of 91 measured; missing 1-91");
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        state.DetectedTonewheel = t;
        record.addValidTick(state, 1.0);
    }
    EXPECT_EQ(MeasuredStatusText(record), "91 of 91 measured");
}

// Full scale of the input lies at 32768 x the recording volume in the block.
TEST_F(RunRecordTest, ClippingIsJudgedAgainstTheInputsFullScale) {
    struct Case {
        int peak;
        double volume;
        bool clipped;
    } const cases[] = {
        {32767, 1.0, true}, {32441, 1.0, true}, {32440, 1.0, false}, {-32768, 1.0, true},
        {26214, 0.8, true}, {25900, 0.8, false}, {0, 1.0, false},
    };
    for (const Case& c : cases) {
        std::array<std::int16_t, kSampleCount> samples{};
        samples[100] = static_cast<std::int16_t>(c.peak);
        EXPECT_EQ(ReachesFullScale(samples, c.volume), c.clipped) << c.peak << " at volume " << c.volume;
    }
}

TEST(TonewheelRangesTest, RunsOfNumbersAreWrittenFirstToLast) {
    struct Case {
        std::vector<int> numbers;
        const char* text;
    } const cases[] = {
        {{}, ""},
        {{7}, "7"},
        {{1, 2, 3, 4, 88, 89, 90, 91}, "1-4, 88-91"},
        {{5, 3, 4, 9, 3}, "3-5, 9"},
        {{1, 3, 5}, "1, 3, 5"},
        {{12, 13}, "12-13"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatTonewheelRanges(c.numbers), c.text);
    EXPECT_EQ(FormatTonewheelRanges({1, 2, 5}, QStringLiteral(" ")), "1-2 5");
}

TEST(CentsTest, CentsAreExact) {
    EXPECT_NEAR(CentsFromNominal(TonewheelFreq[46] * 2.0, 46), 1200.0, 1e-9);
    EXPECT_NEAR(CentsFromNominal(TonewheelFreq[10] * std::exp2(-7.25 / 1200.0), 10), -7.25, 1e-9);
}

}  // namespace
}  // namespace ws
