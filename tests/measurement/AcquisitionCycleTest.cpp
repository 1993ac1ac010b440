// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>

#include "tests/QtPrinters.h"

#include "common/NumberFormat.h"
#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Runs the timer tick of the acquisition cycle with a made-up capture step and checks what it
// leaves in the readouts, the table, the shared state, the undo history and the run record. The
// fixture's capture callback copies the chosen level, stability and spectrum peak into the state,
// and the cycle then works on them. A tick is valid when the signal is stable and the spectrum
// shows the tonewheel already detected before; valid ticks smooth and write the measurement,
// others reset the readouts. This frequency is the centre of spectrum bin 41, 41 x 10.7666 Hz.
constexpr double kA4Bin41 = 441.4306640625;

class AcquisitionCycleTest : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    QImage spectrumBitmap = makeViewBitmap(483, 238);
    // The cycle is built from the three members above it, so they have to be declared before it.
    AcquisitionCycle cycle{state, table, spectrumBitmap};
    // Left as they are, the controls turn an input level of 4000 into 17 mV, the value behind many
    // expectations below.
    Controls controls;
    int graphDraws = 0;

    // What the capture step would deliver this tick; stable = false is also what STOP on gives.
    double inputLevel = 4000.0;
    bool stable = true;
    int peakBin = 41;  // A4, tonewheel 46

    void SetUp() override {
        table.resetToDefault();
        state = MeasurementState{};
        state.SelectedTonewheel = 1;
        // The callback reads the fixture's members at each tick, so a test changes its input by
        // setting them between ticks. The two neighbours of the peak are equal, which keeps an
        // interpolated peak on the centre of the bin.
        cycle.CaptureAndDrawScope = [this] {
            state.InputLevel = inputLevel;
            state.SignalStable = stable;
            state.SpectrumData.fill(0.0f);
            state.SpectrumData[static_cast<size_t>(peakBin - 1)] = 0.05f;
            state.SpectrumData[static_cast<size_t>(peakBin)] = 0.1f;
            state.SpectrumData[static_cast<size_t>(peakBin + 1)] = 0.05f;
        };
        cycle.DrawGraph = [this] { ++graphDraws; };
    }

    // The analysis recognised the tonewheel in the previous stable tick, so this tick is valid.
    // Tonewheel 46 (A4) peaks in bin 41, tonewheel 58 (A5) in bin 82.
    const Readouts& validTick(int tonewheel = 46) {
        // Just these two tonewheels are provided for; another number would get the peak of 46 and
        // fail the check for a valid tick.
        peakBin = tonewheel == 58 ? 82 : 41;
        // Stands for the recognition in the tick before. Without it the first stable tick would
        // only detect the tonewheel.
        state.DetectedTonewheel = tonewheel;
        stable = true;
        const Readouts& r = cycle.TimerRefreshTimer(controls);
        EXPECT_TRUE(r.Valid);
        EXPECT_EQ(r.LabelTGnum, QString::number(tonewheel));
        // This hands on the reference the cycle returned, so it is read before the next tick.
        return r;
    }
    void invalidTick() {
        // The signal stays unstable until a test or validTick sets it again.
        stable = false;
        cycle.TimerRefreshTimer(controls);
    }
    QStringList row(int r) const { return rowTexts(r, 0, kTableColumns - 1); }
    // The analysis smooths harmonics by 0.9 and the spectrum has none, so these presets become
    // exactly the given per cents in the tick.
    void harmonicsAfterSmoothing(const std::array<double, 6>& percent) {
        // Index 0 belongs to the fundamental, so k2 starts at index 1. For 3 % the preset is
        // 3.333, and 0.9 x 3.333 gives 3.
        for (size_t i = 0; i < percent.size(); ++i) state.HarmonicPercent[i + 1] = percent[i] / 0.9;
    }
    QStringList rowTexts(int row, int from, int to) const {
        QStringList texts;
        for (int c = from; c <= to; ++c) texts << table.cell(c, row);
        return texts;
    }
};

// The cases follow input level x (75 + FineCal) / 20000: 4000 at 10 gives 4000 x 85 / 20000 = 17.
// While nothing is valid the level is shown at once, and the smoothed level is set to the same
// value.
TEST_F(AcquisitionCycleTest, LevelInMilliVoltsFollowsFineCalibrationWhileNothingIsValid) {
    struct Case {
        double inputLevel;
        float fineCal;
        double milliVolts;
    } const cases[] = {{4000, 25, 20.0}, {4000, 10, 17.0}, {4000, -25, 10.0}, {0, 10, 0.0}};
    for (const Case& c : cases) {
        inputLevel = c.inputLevel;
        controls.FineCal = c.fineCal;
        stable = false;
        const Readouts& r = cycle.TimerRefreshTimer(controls);
        EXPECT_DOUBLE_EQ(r.MeterLevel, c.milliVolts) << c.inputLevel << " at " << c.fineCal;
        EXPECT_DOUBLE_EQ(state.SmoothedLevel, c.milliVolts);
    }
}

TEST_F(AcquisitionCycleTest, FirstValidTickWritesSmoothedLevelDeviationAndSelectsTheRow) {
    table.selectCell(8, 10);
    // Cleared so that the redraw expected below is due to the valid tick and not to an earlier
    // request.
    state.GraphRedrawPending = false;
    const Readouts& r = validTick();

    EXPECT_EQ(r.LabelStripNumber, "67");  // strip of tonewheel 10, selected before this tick
    EXPECT_EQ(r.LabelTGnum, "46");
    EXPECT_EQ(r.LabelFrequ, "441.4 Hz");
    // 441.43 Hz lies about 5.6 cents above 440 Hz, and one tick of smoothing from zero shows about
    // a tenth of the deviation.
    EXPECT_NEAR(r.DeviationCents, 0.5650240, 1e-6);
    // A valid tick keeps 0.9 of the smoothed level and adds 0.1 of the new one: from zero, 0.1 x
    // 17 = 1.7.
    EXPECT_EQ(table.cell(ColLevel, 46), "1.7");
    EXPECT_DOUBLE_EQ(r.MeterLevel, 1.7);
    EXPECT_EQ(r.LedColour, Rgb(32, 208, 0));
    EXPECT_EQ(r.LedTextColour, kWhite);
    // The measured tonewheel becomes the selected one after the strip label was worked out, which
    // is why the label is one tick late.
    EXPECT_EQ(state.SelectedTonewheel, 46);
    EXPECT_EQ(table.currentRow(), 46);
    EXPECT_EQ(table.currentColumn(), ColLevel);
    EXPECT_TRUE(r.GraphRedrawn);
    EXPECT_EQ(graphDraws, 1);
    EXPECT_FALSE(state.GraphRedrawPending);

    const Readouts& next = validTick();
    EXPECT_EQ(next.LabelStripNumber, "69");
    EXPECT_EQ(table.cell(ColLevel, 46), "3.2");  // 0.9 x 1.7 + 1.7
}

// The Scaled value comes from the smoothed level before this tick, 10 x 1.1 = 11, while the Level
// cell already has the new one, 0.9 x 10 + 1.7 = 10.7.
TEST_F(AcquisitionCycleTest, ScaledValueLagsOneTickBehindTheLevel) {
    controls.RecShift = 10;
    state.SmoothedLevel = 10.0;
    const Readouts& r = validTick();
    EXPECT_EQ(table.cell(ColLevel, 46), "10.7");
    EXPECT_EQ(r.LabelTGlevel, "11");
    EXPECT_EQ(table.cell(ColScaled, 46), "11");
}

// A harmonic counts if it lies above 0.01 % and below 25 %; others are written as 0. Distort is
// the root of the sum of squares of those left, so 3 and 4 give 5. The 5 mV limit applies to the
// level of the tick itself: in the first case the smoothed level is just 1.7 mV and the harmonics
// are still written. Exactly 5 mV is not enough.
TEST_F(AcquisitionCycleTest, HarmonicsAreWrittenAboveFiveMilliVoltsWithinTheirLimits) {
    struct Case {
        const char* name;
        double inputLevel;
        float fineCal;
        std::array<double, 6> percent;
        QStringList harmonics;  // k2 to k7
        QString distort;
    } const cases[] = {
        {"3 and 4 %", 4000, 10, {3, 4, 0, 0, 0, 0}, {"3", "4", "0", "0", "0", "0"}, "5"},
        {"limits", 4000, 10, {25, 0.01, 24.99, 0.011, 0, 0}, {"0", "0", "24.99", ".01", "0", "0"}, "24.99"},
        {"exactly 5 mV", 1000, 25, {3, 4, 0, 0, 0, 0}, {"9", "9", "9", "9", "9", "9"}, "9"},
    };
    for (const Case& c : cases) {
        // The nines show whether a cell was written: where the harmonics are skipped, they remain.
        for (int col = ColDistort; col <= ColK7; ++col) table.setCell(col, 46, "9");
        inputLevel = c.inputLevel;
        controls.FineCal = c.fineCal;
        harmonicsAfterSmoothing(c.percent);
        validTick();
        EXPECT_EQ(rowTexts(46, ColK2, ColK7), c.harmonics) << c.name;
        EXPECT_EQ(table.cell(ColDistort, 46), c.distort) << c.name;
        EXPECT_FALSE(table.cell(ColLevel, 46).isEmpty()) << c.name;
    }
}

TEST_F(AcquisitionCycleTest, StopShowsNoFrequencyNoDeviationAndADarkLampEveryTick) {
    validTick();
    stable = false;
    // The second tick shows that the idle readouts last and do not just appear at the change.
    for (int tick = 0; tick < 2; ++tick) {
        const Readouts& r = cycle.TimerRefreshTimer(controls);
        EXPECT_FALSE(r.Valid);
        EXPECT_EQ(r.LabelFrequ, "0.0 Hz");
        EXPECT_EQ(r.DeviationCents, 0.0);
        EXPECT_EQ(state.SmoothedCents, 0.0);
        EXPECT_EQ(r.LedColour, Rgb(0, 48, 0));
        EXPECT_EQ(r.LedTextColour, Rgb(48, 48, 48));
        EXPECT_EQ(r.LabelTGnum, "46");  // kept from the last valid tick
        EXPECT_DOUBLE_EQ(r.MeterLevel, 17.0);
    }
    // The spectrum view was drawn into the bitmap: background and bottom band.
    EXPECT_EQ(spectrumBitmap.pixel(1, 100) & 0xFFFFFF, 0x101010u);
    // QImage::pixel returns alpha in the top byte; the mask leaves the colour.
    EXPECT_EQ(spectrumBitmap.pixel(1, 230) & 0xFFFFFF, 0x104010u);
}

// While nothing is measured, the harmonics come from the cells k2 to k7 of the selected row and
// replace the old values at index 1 to 6. Text that is no number gives 0, and "3e1" is read as 30.
// Index 0 and 7 keep what they had.
TEST_F(AcquisitionCycleTest, InvalidTickReloadsHarmonicsFromTheSelectedRow) {
    const char* texts[] = {"1.5", "abc", "", "2", "0.25", "3e1"};
    for (int i = 0; i < 6; ++i) table.setCell(ColK2 + i, 40, texts[i]);
    state.SelectedTonewheel = 40;
    state.HarmonicPercent = {100, 9, 9, 9, 9, 9, 9, 7};
    stable = false;
    cycle.TimerRefreshTimer(controls);
    const std::array<double, 8> expected = {100, 1.5, 0, 0, 2, 0.25, 30, 7};
    EXPECT_EQ(state.HarmonicPercent, expected);
}

// Tonewheel 96 and selections outside the table have no strip and give "0".
TEST_F(AcquisitionCycleTest, StripLabelOfTheSelectedTonewheel) {
    struct Case {
        int selected;
        const char* strip;
    } const cases[] = {{1, "90"}, {85, "1"}, {96, "0"}, {0, "0"}, {97, "0"}, {-3, "0"}};
    // A valid tick would move the selection to the measured tonewheel.
    stable = false;
    for (const Case& c : cases) {
        state.SelectedTonewheel = c.selected;
        EXPECT_EQ(cycle.TimerRefreshTimer(controls).LabelStripNumber, c.strip) << c.selected;
    }
}

// Scaled is Level x (1 + RecShift / 100): 20 becomes 22. Results below 0.1, negative levels and
// text that is no number give "0", as 0.05 x 1.1 = 0.055 does. Row 0 holds the headings and is
// left alone.
TEST_F(AcquisitionCycleTest, RescaleRequestRewritesEveryScaledCellOnceAndRedrawsOnce) {
    struct Case {
        int row;
        const char* level;
        const char* scaled;
    } const cases[] = {
        {1, "20", "22"}, {2, "0.05", "0"}, {3, "abc", "0"}, {4, "", "0"}, {5, "-5", "0"}, {6, "1", "1.1"}, {96, "10", "11"},
    };
    for (const Case& c : cases) table.setCell(ColLevel, c.row, c.level);
    controls.RecShift = 10;
    stable = false;
    state.RescalePending = true;  // however often raised: one request

    const Readouts& r = cycle.TimerRefreshTimer(controls);
    for (const Case& c : cases) EXPECT_EQ(table.cell(ColScaled, c.row), c.scaled) << c.row;
    EXPECT_EQ(table.cell(ColScaled, 0), "Scaled");
    EXPECT_TRUE(r.GraphRedrawn);
    EXPECT_FALSE(state.RescalePending);
    EXPECT_FALSE(state.GraphRedrawPending);
    EXPECT_EQ(graphDraws, 1);

    // The edit survives the next tick because the request was used up by the first one, and it
    // asks for no redraw by itself.
    table.setCell(ColScaled, 1, "edited");
    cycle.TimerRefreshTimer(controls);
    EXPECT_EQ(table.cell(ColScaled, 1), "edited");
    EXPECT_FALSE(cycle.readouts().GraphRedrawn);
    EXPECT_EQ(graphDraws, 1);
}

// The limit of 0.1 applies to the shifted value and includes 0.1 itself: 0.2 at -50 % is just
// written, as ".1" without a leading zero.
TEST_F(AcquisitionCycleTest, RescaledValuesFrom01AreWrittenAsNumbers) {
    struct Case {
        double recShift;
        const char* level;
        const char* scaled;
    } const cases[] = {{0, "0.1", ".1"}, {0, "0.0999", "0"}, {-50, "0.2", ".1"}, {50, "100", "150"}};
    stable = false;
    for (const Case& c : cases) {
        table.setCell(ColLevel, 7, c.level);
        controls.RecShift = c.recShift;
        state.RescalePending = true;
        cycle.TimerRefreshTimer(controls);
        EXPECT_EQ(table.cell(ColScaled, 7), c.scaled) << c.level << " shifted by " << c.recShift;
    }
}

TEST_F(AcquisitionCycleTest, ValidTickBeyondAShorterTableWritesNothingThere) {
    std::vector<QStringList> rows;
    // 41 rows, the headings and tonewheels 1 to 40, so 46 is recognised but has no row. The sixth
    // cell is the Level from which the rescale works out the 5 expected in Scaled.
    for (int r = 0; r <= 40; ++r) rows.push_back({QString::number(r), "", "", "", "", "5"});
    table.replaceRows(rows);
    state.RescalePending = true;
    const Readouts& r = validTick();
    EXPECT_EQ(r.LabelTGnum, "46");
    EXPECT_EQ(table.rowCount(), 41);
    EXPECT_EQ(table.cell(ColLevel, 46), "");
    EXPECT_EQ(table.currentRow(), 1);
    EXPECT_EQ(table.cell(ColScaled, 40), "5");  // the rescale covers the rows the table has
}

TEST_F(AcquisitionCycleTest, ConsecutiveValidTicksOfOneTonewheelAreOneStepOfTheHistory) {
    // Emptied so that the counts below refer to measuring alone.
    table.history().clear();
    const QStringList a4Before = row(46), a5Before = row(58);
    harmonicsAfterSmoothing({3, 4, 0, 0, 0, 0});
    validTick();
    validTick();
    invalidTick();  // the probe lifted and put back on the same tonewheel
    validTick();
    // Ticks are merged by tonewheel, and the invalid one in between does not start a new step.
    EXPECT_EQ(table.history().count(), 1);
    EXPECT_EQ(table.history().undoText(), "Measure tonewheel 46");
    const QStringList a4Measured = row(46);
    EXPECT_NE(a4Measured, a4Before);

    validTick(58);
    validTick(58);
    EXPECT_EQ(table.history().count(), 2);
    EXPECT_EQ(table.history().undoText(), "Measure tonewheel 58");
    EXPECT_NE(row(58), a5Before);

    // Each undo takes back all ticks of one tonewheel together and leaves the other row untouched.
    table.undo();
    EXPECT_EQ(row(58), a5Before);
    EXPECT_EQ(row(46), a4Measured);
    table.undo();
    EXPECT_EQ(row(46), a4Before);
}

TEST_F(AcquisitionCycleTest, AnUndoWhileMeasuringTakesBackTheTonewheelAndTheNextTickStartsAgain) {
    table.history().clear();
    const QStringList before = row(46);
    validTick();
    validTick();
    table.undo();
    EXPECT_EQ(row(46), before);
    validTick();
    // The new measurement replaces the undone step, so there is nothing left to redo.
    EXPECT_EQ(table.history().count(), 1);
    EXPECT_FALSE(table.history().canRedo());
    table.undo();
    EXPECT_EQ(row(46), before);

    // A save ends the step: the ticks after it are a step of their own.
    validTick();
    // Were the next tick merged into the saved step, an undo would jump past the saved contents.
    // As a separate step it leads back to exactly those, and the table counts as unmodified again.
    table.setModified(false);
    validTick();
    EXPECT_EQ(table.history().count(), 2);
    table.undo();
    EXPECT_FALSE(table.isModified());
}

// Rec Shift moved after a measurement is a step above it: undo takes Rec Shift back first, then
// the measurement, each with the Scaled texts of its time.
TEST_F(AcquisitionCycleTest, UndoTakesRecShiftBackBeforeTheMeasurementUnderIt) {
    table.setCell(ColLevel, 46, "10");
    table.setCell(ColScaled, 46, "10");
    validTick();
    const QString measured = table.cell(ColLevel, 46);
    table.setRecShift(10);
    // The cycle takes Rec Shift from the controls, not from the table, so the test has to change
    // both.
    controls.RecShift = 10;
    invalidTick();
    // Rescaling in the tick adds no step of its own: the two undos below are enough to get back to
    // the start.
    EXPECT_EQ(table.cell(ColScaled, 46), FormatFloat(u"##.#", TextToNumber(measured) * 1.1));
    table.undo();
    EXPECT_EQ(table.recShift(), 0.0);
    EXPECT_EQ(table.cell(ColLevel, 46), measured);
    table.undo();
    controls.RecShift = 0;
    EXPECT_EQ(table.cell(ColLevel, 46), "10");
    invalidTick();
    EXPECT_EQ(table.cell(ColScaled, 46), "10");
}

// The run record hears of valid ticks only, with the recording volume of the Input Gain.
TEST_F(AcquisitionCycleTest, ValidTicksFeedTheRunRecord) {
    RunRecord record;
    cycle.Record = &record;
    stable = false;
    cycle.TimerRefreshTimer(controls);
    EXPECT_EQ(record.measuredCount(), 0);

    // The old callback is copied into the new lambda before the assignment, so calling it does not
    // lead back into itself.
    cycle.CaptureAndDrawScope = [this, capture = cycle.CaptureAndDrawScope] {
        capture();
        state.SampleBuffer.fill(0);
        state.SampleBuffer[7] = 26000;  // 99 % of full scale at Input Gain 100 (volume 0.8) is 25952
    };
    controls.InputGain = 100.0;
    validTick();
    validTick();
    const TonewheelRun a4 = record.tonewheel(46);
    EXPECT_EQ(a4.validTicks, 2);
    EXPECT_DOUBLE_EQ(*a4.frequency, kA4Bin41);
    // One sample above the limit is enough for the whole run to count as clipped.
    EXPECT_TRUE(a4.clipped);
    EXPECT_EQ(record.measuredCount(), 1);

    controls.InputGain = 125.0;
    state.DetectedTonewheel = 0;  // the next stable tick recognises 46 anew and is not valid
    stable = true;
    cycle.TimerRefreshTimer(controls);
    EXPECT_EQ(record.tonewheel(46).validTicks, 2);
}

// A tick that measures nothing ends the steady stretch and hands it over, unanalysed.
TEST_F(AcquisitionCycleTest, AnInvalidTickEndsTheSteadyStretch) {
    RunRecord record;
    cycle.Record = &record;
    cycle.CaptureAndDrawScope = [this, capture = cycle.CaptureAndDrawScope] {
        capture();
        state.SamplePosition += 2646;
    };
    // The first tick then ends at kSampleCount, the first position with a full buffer behind it.
    state.SamplePosition = kSampleCount - 2646;
    for (int tick = 0; tick < 9; ++tick) validTick();  // 4096 + 8 x 2646 samples: over 0.5 s
    EXPECT_FALSE(record.hasFinishedStretch());
    stable = false;
    cycle.TimerRefreshTimer(controls);
    EXPECT_TRUE(record.hasFinishedStretch());
    // The cycle only hands the stretch over; the record gets no analysis from the tick.
    EXPECT_FALSE(record.tonewheel(46).analysis.has_value());
}

}  // namespace
}  // namespace ws
