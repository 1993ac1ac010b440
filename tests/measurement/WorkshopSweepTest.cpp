// SPDX-License-Identifier: GPL-3.0-or-later
// The acquisition tick over sweeps as a workshop records them: what it writes into the table and
// the run record is what was planted, and nothing else.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "tests/TableRows.h"
#include "tests/Workshop.h"
#include "tests/measurement/SteppedTick.h"

#include "common/NumberFormat.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

constexpr std::size_t kTickSamples = 2646;  // 60 ms

// A recording's samples, then silence.
class RecordedSamples final : public SampleGenerator {
public:
    explicit RecordedSamples(std::vector<std::int16_t> samples) : samples_(std::move(samples)) {}
    void render(float* out, std::size_t count) override {
        for (std::size_t i = 0; i < count; ++i, ++next_)
            out[i] = next_ < samples_.size() ? static_cast<float>(samples_[next_]) / 32768.0f : 0.0f;
    }

private:
    std::vector<std::int16_t> samples_;
    std::size_t next_ = 0;
};

struct Sweep {
    std::unique_ptr<SteppedTick> run;
    std::set<QString> frequencyTexts;  // every text LabelFrequ showed
};

// Ticks 60 ms apart over the recording while the source delivers it in blocks of block samples,
// the first one only offset samples long: each tick sees the whole blocks that have arrived by then.
// The table is reset (a new run) once the ticks pass sample newRunAt.
Sweep RunSweep(const WorkshopRecording& recording, std::size_t block = kTickSamples, std::size_t offset = 0,
               double window = kDefaultRecognitionWindow, std::size_t newRunAt = SIZE_MAX) {
    Sweep sweep{std::make_unique<SteppedTick>(std::make_unique<RecordedSamples>(recording.samples)), {}};
    sweep.run->session.recognition().setWindow(window);
    std::size_t delivered = 0;
    for (std::size_t time = kTickSamples; time < recording.samples.size() + 4 * kTickSamples; time += kTickSamples) {
        if (time >= newRunAt && time - kTickSamples < newRunAt) sweep.run->session.resetTable();
        const std::size_t due = time < offset ? 0 : (time - offset) / block * block + offset;
        sweep.run->input->advance(due - delivered);
        delivered = due;
        sweep.frequencyTexts.insert(sweep.run->session.tick(Controls{}).LabelFrequ);
        sweep.run->session.afterTick();
    }
    return sweep;
}

double LevelOf(const SteppedTick& run, int tonewheel) { return TextToNumber(run.table.cell(ColLevel, tonewheel)); }

// Every tonewheel that was not planted still reads the table's default.
void ExpectOnlyPlanted(const SteppedTick& run, const WorkshopRecording& recording) {
    std::set<int> planted;
    for (const PlantedTone& tone : recording.tones) planted.insert(tone.tone.tonewheel);
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        if (planted.count(t) != 0) continue;
        EXPECT_EQ(run.table.cell(ColLevel, t), QStringLiteral("0")) << "tonewheel " << t << " was never played";
        EXPECT_EQ(run.session.runRecord().tonewheel(t).validTicks, 0) << "tonewheel " << t << " was never played";
    }
}

TEST(WorkshopSweepTest, HumBetweenTheLugsIsHeardAsHumAndWritesNothing) {
    struct Case {
        int family;
        double humMilliVolts;
    };
    for (const Case c : {Case{50, 2.0}, Case{50, 6.0}, Case{60, 2.0}, Case{60, 6.0}}) {
        SCOPED_TRACE(testing::Message() << c.family << " Hz hum of " << c.humMilliVolts << " mV");
        Workshop workshop;
        workshop.seed = 11;
        workshop.humFamily = c.family;
        workshop.humInGapMilliVolts = c.humMilliVolts;
        workshop.humUnderToneDb = -30.0;
        workshop.gapSeconds = 0.8;
        const WorkshopRecording recording =
            RecordWorkshop(workshop, {{14, 15.0, 1.2}, {33, 11.0, 1.2}, {46, 12.5, 1.2}, {70, 19.0, 1.2}});
        const Sweep sweep = RunSweep(recording);
        ExpectOnlyPlanted(*sweep.run, recording);
        for (const PlantedTone& tone : recording.tones)
            EXPECT_NEAR(LevelOf(*sweep.run, tone.tone.tonewheel), tone.levelMilliVolts, 0.03 * tone.levelMilliVolts)
                << "tonewheel " << tone.tone.tonewheel;
        EXPECT_EQ(sweep.frequencyTexts.count(QStringLiteral("hum %1 Hz").arg(c.family)), 1u);
    }
}

TEST(WorkshopSweepTest, AToneFarFromTheGeneratorsPitchIsNoTonewheel) {
    // A generator 18 cents flat: a tone 12 cents sharp of tonewheel 60 lies 30 cents from the
    // pitch the first three wheels share, though within 25 cents of its nominal frequency.
    Workshop workshop;
    workshop.seed = 5;
    workshop.pitchCents = -18.0;
    workshop.slowStartSeconds = 1.5;  // the first tone comes while the generator still runs up
    workshop.slowStartCents = -40.0;
    const double stray = TonewheelFreq[60] * std::exp2(12.0 / 1200.0);
    const std::vector<WorkshopTone> tones = {{30, 11.0, 2.0}, {40, 11.5, 1.0}, {50, 13.0, 1.0}, WorkshopTone::Stray(stray, 15.0, 1.0), {70, 19.0, 1.0}};
    const WorkshopRecording recording = RecordWorkshop(workshop, tones);

    const Sweep sweep = RunSweep(recording);
    ExpectOnlyPlanted(*sweep.run, recording);
    for (int t : {30, 40, 50, 70}) EXPECT_GT(sweep.run->session.runRecord().tonewheel(t).validTicks, 0) << t;
    // While the generator ran up, the first tone was too far flat to count: before three wheels
    // are known the window lies about the nominal frequencies.
    const auto& first = sweep.run->session.runRecord().history(30).frequencies;
    ASSERT_TRUE(first.bins().empty()) << "a tone of 2 s keeps every reading as it was";
    for (double f : first.exactReadings()) EXPECT_NEAR(CentsFromNominal(f, 30), 0.0, 25.0);
    EXPECT_EQ(sweep.frequencyTexts.count(FormatFloat(u"#.# Hz", stray) + QStringLiteral("?")), 1u)
        << "the readout names the stray tone";
    EXPECT_NEAR(sweep.run->session.recognition().pitch(), -18.0, 3.0);

    // Another generator, 20 cents sharp, after a new run began: its pitch is learned afresh.
    Workshop sharp = workshop;
    sharp.pitchCents = 20.0;
    sharp.slowStartSeconds = 0.0;
    WorkshopRecording both = recording;
    const WorkshopRecording second = RecordWorkshop(sharp, {{30, 11.0, 1.0}, {40, 11.5, 1.0}, {50, 13.0, 1.0}, {70, 19.0, 1.0}});
    both.samples.insert(both.samples.end(), second.samples.begin(), second.samples.end());
    const Sweep again = RunSweep(both, kTickSamples, 0, kDefaultRecognitionWindow, recording.samples.size());
    for (int t : {30, 40, 50, 70}) EXPECT_GT(again.run->session.runRecord().tonewheel(t).validTicks, 0) << t;
    EXPECT_NEAR(again.run->session.recognition().pitch(), 20.0, 3.0);

    // A window of 40 cents takes the stray tone for tonewheel 60.
    const Sweep wide = RunSweep(recording, kTickSamples, 0, 40.0);
    EXPECT_GT(wide.run->session.runRecord().tonewheel(60).validTicks, 0);
}

TEST(WorkshopSweepTest, AToneChangeAtAnyOffsetOfAnyBlockLeavesEveryLevelItsOwn) {
    // A selector switch: each tone follows the last without a gap, louder after quieter and
    // quieter after louder; pedal tones with strong harmonics among them. (Below 50 Hz a period
    // outlasts the level's 20 ms, whose peak then depends on where the ticks fall.)
    Workshop workshop;
    workshop.seed = 3;
    workshop.gapSeconds = 0.0;
    const std::vector<double> pedal = {18.0, 9.0, 5.0};
    const WorkshopRecording recording = RecordWorkshop(
        workshop, {{32, 12.0, 1.0}, {42, 20.0, 1.0}, {52, 11.0, 1.0}, {62, 18.0, 1.0}, {9, 30.0, 1.0, pedal}, {10, 50.0, 1.0, pedal}});
    // Sources deliver 10 to 200 ms at a time; every change of tone falls at sixteen offsets in a block
    // of each size.
    for (const std::size_t block : {441u, 882u, 1764u, 2646u, 4410u, 8820u}) {
        double worst = 0.0;
        for (std::size_t offset = 0; offset < block; offset += block / 16) {
            const Sweep sweep = RunSweep(recording, block, offset);
            for (const PlantedTone& tone : recording.tones) {
                const double error = LevelOf(*sweep.run, tone.tone.tonewheel) / tone.levelMilliVolts - 1.0;
                worst = std::max(worst, std::abs(error));
                EXPECT_LT(std::abs(error), 0.03) << "tonewheel " << tone.tone.tonewheel << " in blocks of " << block
                                                 << " samples, the first " << offset << " long: "
                                                 << LevelOf(*sweep.run, tone.tone.tonewheel) << " mV for " << tone.levelMilliVolts;
            }
        }
        RecordProperty("worst level error in blocks of " + std::to_string(block), std::to_string(worst));
    }
}

}  // namespace
}  // namespace ws
