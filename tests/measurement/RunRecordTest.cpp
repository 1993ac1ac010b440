// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "measurement/MeasuredConditions.h"
#include "measurement/RunRecord.h"
#include "measurement/TonewheelRanges.h"
#include "measurement/Tonewheels.h"
#include "table/PrintDate.h"
#include "tests/PlantedTones.h"

namespace ws {
namespace {

// Ticks of a recording as the capture step leaves them: the newest 4096 samples and where they end.
class RunRecordTest : public ::testing::Test {
protected:
    static constexpr std::uint64_t kTickSamples = 2646;  // 60 ms
    MeasurementState state;
    RunRecord record;
    std::vector<std::int16_t> recording;

    // Valid ticks of tonewheel at these ends of the recording.
    void tick(int tonewheel, std::uint64_t end) { ValidTick(record, state, tonewheel, recording, end); }
    // Valid ticks every 60 ms from first to last (sample positions); returns the next position.
    std::uint64_t ticks(int tonewheel, std::uint64_t first, std::uint64_t last) {
        std::uint64_t end = first;
        for (; end <= last; end += kTickSamples) tick(tonewheel, end);
        return end;
    }
};

// The samples each tick newly brought in are joined without gap or overlap: a seam would smear
// the fundamental over the neighbour and put it off pitch.
TEST_F(RunRecordTest, SteadyStretchesAreJoinedFromTheTicksAndTheLongestIsAnalysed) {
    const double a4 = TonewheelFreq[46] * std::exp2(6.0 / 1200.0);
    recording = PlantedTone({{a4, 9000.0}, {TonewheelFreq[47] * a4 / TonewheelFreq[46], 9000.0 * DbToRatio(-40.0), 0.5}}, 6.0);
    // 0.45 s, two missed ticks, 0.45 s: a gap breaks the stretch, and neither half is long enough.
    std::uint64_t next = ticks(46, 5000, 5000 + 15876);
    next = ticks(46, next + 2 * kTickSamples, next + 2 * kTickSamples + 15876);
    EXPECT_FALSE(record.hasFinishedStretch());
    record.endStretch();
    EXPECT_FALSE(record.hasFinishedStretch());
    // 0.87 s, ended by a tick that measured nothing.
    next = ticks(46, next + kTickSamples, next + kTickSamples + 34398);
    record.endStretch();
    ASSERT_TRUE(record.hasFinishedStretch());
    record.analyseFinished();
    TonewheelRun run = record.tonewheel(46);
    ASSERT_TRUE(run.analysis.has_value());
    EXPECT_EQ(run.analysis->samples, 33075);
    EXPECT_EQ(run.longestStretch, 4096 + 13 * 2646);
    ticks(46, next + kTickSamples, next + kTickSamples + 88200);
    // Handed over at 1.5 s while the key is still held.
    ASSERT_TRUE(record.hasFinishedStretch());
    record.analyseFinished();
    run = record.tonewheel(46);
    ASSERT_TRUE(run.analysis.has_value());
    EXPECT_EQ(run.analysis->samples, 66150);
    EXPECT_EQ(run.longestStretch, 66150);
    EXPECT_NEAR(*run.cents, 6.0, 0.2);
    EXPECT_EQ(*run.frequency, run.analysis->frequency);
    EXPECT_NEAR(*run.analysis->leakageDb, -40.0, 1.0);
    EXPECT_EQ(run.analysis->leakageFrom, 47);
    for (const auto& k : run.analysis->harmonics) EXPECT_LT(*k, 0.05);
    EXPECT_FALSE(record.hasFinishedStretch());
}

TEST_F(RunRecordTest, AStretchUnderHalfASecondIsNotedButNotAnalysed) {
    recording = PlantedTone({{TonewheelFreq[30], 9000.0}}, 1.0);
    ticks(30, 4096, 4096 + 15876);  // 7 ticks: 4096 + 6 x 2646 samples
    record.finish();
    const TonewheelRun run = record.tonewheel(30);
    EXPECT_FALSE(run.analysis.has_value());
    EXPECT_EQ(run.longestStretch, 4096 + 6 * 2646);
    EXPECT_EQ(run.validTicks, 7);
    EXPECT_NEAR(*run.frequency, TonewheelFreq[30], 1e-9);  // the ticks' own readings
}

TEST_F(RunRecordTest, AnotherTonewheelEndsTheStretch) {
    recording = PlantedTone({{TonewheelFreq[30], 9000.0}}, 3.0);
    const std::uint64_t next = ticks(30, 4096, 4096 + 26460);
    tick(31, next);
    EXPECT_TRUE(record.hasFinishedStretch());
    record.finish();
    EXPECT_EQ(record.tonewheel(30).analysis->samples, 22050);
    EXPECT_FALSE(record.tonewheel(31).analysis.has_value());
    record.clear();
    EXPECT_EQ(record.tonewheel(30).longestStretch, 0);
    EXPECT_FALSE(record.tonewheel(30).analysis.has_value());
}

// The source's rate reaches the analysis: at 8000 per second a tone of 3.95 kHz lies beyond what
// the recording holds, and k2 of 1.32 kHz too. A new rate ends the stretch being collected.
TEST_F(RunRecordTest, TheSourcesRateReachesTheAnalysis) {
    EXPECT_EQ(record.sourceRate(), 44100);
    record.setSourceRate(8000);
    recording = PlantedTone({{TonewheelFreq[84], 9000.0}}, 1.0);
    ticks(84, 4096, 44100);
    recording = PlantedTone({{TonewheelFreq[65], 9000.0}, {2 * TonewheelFreq[65], 180.0}}, 2.0);
    const std::uint64_t next = ticks(65, 4096, 44100);
    record.setSourceRate(44100);
    EXPECT_TRUE(record.hasFinishedStretch());
    tick(65, next);  // a new stretch, at 44100
    record.finish();
    EXPECT_TRUE(record.tonewheel(84).analysis->beyondRecording);
    EXPECT_FALSE(record.tonewheel(84).analysis->thd.has_value());
    EXPECT_EQ(record.tonewheel(84).sourceRate, 8000);
    const ToneAnalysis a = record.tonewheel(65).analysis.value_or(ToneAnalysis{});
    EXPECT_FALSE(a.beyondRecording);
    EXPECT_FALSE(a.harmonics[1].has_value()) << "3.96 kHz";
    EXPECT_NEAR(a.harmonics[0].value_or(0), 2.0, 0.06);
    EXPECT_EQ(record.tonewheel(65).sourceRate, 8000) << "the lowest rate of its ticks";
    record.clear();
    EXPECT_EQ(record.sourceRate(), 44100) << "the source stays";
}

TEST_F(RunRecordTest, RecordKeepsMediansClippingAndTicksPerTonewheel) {
    const double a4 = TonewheelFreq[46];
    for (const double cents : {10.0, 12.0, 30.0, 11.0}) {  // one stray reading does not move the median
        state.DetectedTonewheel = 46;
        state.MeasuredFrequency = a4 * std::exp2(cents / 1200.0);
        record.addValidTick(state, 1.0);
    }
    state.DetectedTonewheel = 20;
    state.SampleBuffer[7] = 32767;
    record.addValidTick(state, 1.0);

    const TonewheelRun a = record.tonewheel(46);
    EXPECT_EQ(a.validTicks, 4);
    EXPECT_NEAR(*a.cents, 11.5, 1e-3);
    EXPECT_NEAR(*a.frequency, a4 * std::exp2(11.5 / 1200.0), 1e-3);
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

// Each tonewheel keeps what it was last measured with; a printout states it, and says when rows
// differ, whatever the sliders show by then.
TEST_F(RunRecordTest, EachTonewheelKeepsTheConditionsItWasMeasuredWith) {
    const TonewheelConditions pulse{"pulse", 100.0, 25.0, "calibrated 17 Dec 2026 against 50.0 mV pp"};
    const TonewheelConditions usb{"USB Audio", 66.67, 10.0, ""};
    const auto measure = [&](int tonewheel) {
        state.DetectedTonewheel = tonewheel;
        record.addValidTick(state, 1.0);
    };
    measure(3);
    EXPECT_FALSE(record.tonewheel(3).conditions) << "not told";
    EXPECT_EQ(MeasuredConditionsText(record), "");
    record.setConditions(pulse);
    for (int t : {1, 2, 3, 4, 5}) measure(t);
    EXPECT_EQ(record.tonewheel(3).conditions, pulse);
    EXPECT_EQ(MeasuredConditionsText(record), "Measured with pulse, Input Gain 100, Fine Calib. 25, calibrated 17 Dec 2026 against 50.0 mV pp");
    record.setConditions(usb);
    for (int t : {3, 46}) measure(t);
    EXPECT_EQ(record.tonewheel(3).conditions, usb) << "the latest measurement's";
    EXPECT_EQ(MeasuredConditionsText(record),
              "Rows measured under different conditions: 1-2, 4-5 with pulse, Input Gain 100, Fine Calib. 25, calibrated 17 Dec 2026 "
              "against 50.0 mV pp; 3, 46 with USB Audio, Input Gain 66.67, Fine Calib. 10");
    EXPECT_EQ(FormatConditionsLine({"/home/organ/B3.vra", 50.0, -3.0, 0.0, "calibrated 1 Dec 2026 against 10.0 mV RMS",
                                    MeasuredConditionsText(record)}),
              "Table: B3.vra  Rec Shift: 0 %  " + MeasuredConditionsText(record))
        << "the sliders at print time say nothing of the rows";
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
