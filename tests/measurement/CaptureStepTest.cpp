// SPDX-License-Identifier: GPL-3.0-or-later
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <numbers>

#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "common/QPainterCanvas.h"
#include "common/RecordingCanvas.h"
#include "measurement/CaptureStep.h"
#include "measurement/ScopeView.h"

namespace ws {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::SetArgReferee;
using ::testing::StrictMock;
using Samples = std::array<std::int16_t, kSampleCount>;
using Spectrum = std::array<float, kSpectrumBins>;

// The text is compared whole, so the carriage return between the two sentences is part of what the
// step has to send.
const QString kInvalidLevelMessage = QStringLiteral("Input level invalid, data capture stopped.\rPlease select valid audio input.");

// Period is in samples. The wave starts at 0 and rises; with a period of 100, sample 25 is exactly
// the amplitude and sample 75 its negative, so the block's peak is known to the unit. The
// amplitude has to fit in 16 bits.
Samples sine(double amplitude, double period) {
    Samples samples{};
    for (int n = 0; n < kSampleCount; ++n)
        samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * n / period)));
    return samples;
}

// The block with samples [from, to) replaced by silence.
Samples silenced(Samples samples, int from, int to) {
    std::fill(samples.begin() + from, samples.begin() + to, std::int16_t{0});
    return samples;
}

// The newest 20 ms of a 4096-sample block.
constexpr int kNewest20ms = kSampleCount - 882;

// Each test sets up the state of the previous tick, queues one tick's library answers with
// deliver, runs the step and then checks the state, the STOP switch, the messages and the recorded
// drawing.
class CaptureStepTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kChannel = 7;
    static constexpr std::uint64_t kPosition = 123456;
    // Strict, so a library call that no test expected is a failure, not a silent default answer.
    StrictMock<MockAudioLibrary> library;
    MeasurementState state;
    FakeStopSwitch stop;
    RecordingNotifier notifier;
    QImage bitmap = makeViewBitmap(258, 180);
    // Declared after the members it is built from, because members are initialised in declaration
    // order. Tests change state and stop afterwards and rely on the step seeing those changes.
    CaptureStep step{library, state, stop, notifier, bitmap};
    RecordingCanvas canvas;

    void SetUp() override {
        // Lets a recorded message carry the position of the switch at the moment it was shown.
        notifier.stop = &stop;
        state.RecordChannel = kChannel;
        // With STOP on the step reads nothing, and the expectations set by deliver would go unmet.
        stop.on = false;
    }
    // The library delivers these samples, a spectrum with one marked bin, and this level word.
    void deliver(const Samples& samples, std::uint32_t level) {
        Spectrum spectrum{};
        // A nonzero bin tells a spectrum that was copied into the state from one left at zero.
        spectrum[41] = 0.25f;
        // While this object lives, new expectations join one sequence: samples, position,
        // spectrum, level. Each is good for one call, so every capturing tick needs its own
        // deliver.
        InSequence order;
        EXPECT_CALL(library, channelSamples(kChannel, _)).WillOnce(DoAll(SetArgReferee<1>(samples), Return(8192)));
        EXPECT_CALL(library, channelPosition(kChannel)).WillOnce(Return(kPosition));
        EXPECT_CALL(library, channelSpectrum(kChannel, _)).WillOnce(DoAll(SetArgReferee<1>(spectrum), Return(8192)));
        EXPECT_CALL(library, channelLevel(kChannel)).WillOnce(Return(level));
    }
    // Takes the first move made with the trace pen, skipping moves in other colours. The canvas
    // accumulates, so clear it before a second drawing. -1 means no trace was drawn.
    int traceStartRow() const {
        for (const auto& op : canvas.opsOf(RecordingCanvas::Kind::MoveTo))
            if (op.pen.colour == kScopeTraceColour) return op.y1;
        return -1;
    }
};

TEST_F(CaptureStepTest, FillsStateFromTheLibraryAndJudgesStability) {
    // Stability needs three things: a level close to the previous tick's, a block peak close to
    // the level, and a trigger. A rise from 1000 to 1250 passes and one to 1300 fails; at level
    // 800 a peak of 1123 passes and 1124 fails. In the word 0x12340000 + 1100 only the low half
    // counts, giving 1100.
    struct Case {
        const char* what;
        double previousLevel;
        std::uint32_t levelWord;
        Samples samples;
        bool stable;
        double inputLevel;
    } const cases[] = {
        {"steady level, trigger found", 1000, 1250, sine(1000, 100), true, 1250},
        {"level jumped", 1000, 1300, sine(1000, 100), false, 1300},
        {"steady but silent: no trigger", 50, 0, Samples{}, false, 0},
        {"high 16 bits ignored", 1000, 0x12340000u | 1100u, sine(1000, 100), true, 1100},
        // The level must also agree with the peak of the whole block the spectrum is taken from.
        {"tone stopped within the newest 20 ms, level unchanged since the last tick", 0, 0,
         silenced(sine(1000, 100), kNewest20ms, kSampleCount), false, 0},
        {"tone started within the newest 20 ms", 1000, 1000, silenced(sine(1000, 100), 0, kNewest20ms), true, 1000},
        {"a quieter tone followed a louder one", 600, 600, sine(1000, 100), false, 600},
        {"block peak at the edge of the margin", 800, 800, sine(1123, 100), true, 800},
        {"block peak just beyond the margin", 800, 800, sine(1124, 100), false, 800},
    };
    for (const Case& c : cases) {
        // The step overwrites this with the new level, so each case has to set its own starting
        // point.
        state.InputLevel = c.previousLevel;
        deliver(c.samples, c.levelWord);
        step.CaptureAndDrawScope(canvas, 258, 180);
        EXPECT_EQ(state.SignalStable, c.stable) << c.what;
        EXPECT_EQ(state.InputLevel, c.inputLevel) << c.what;
        EXPECT_EQ(state.SampleBuffer, c.samples) << c.what;
        EXPECT_EQ(state.SamplePosition, kPosition) << c.what;
        EXPECT_EQ(state.SpectrumData[41], 0.25f) << c.what;
        EXPECT_TRUE(notifier.messages.empty()) << c.what;
        // A level of 0 is silence, not a failed reading: it must neither show a message nor stop
        // the capture.
        EXPECT_FALSE(stop.on) << c.what;
        ::testing::Mock::VerifyAndClearExpectations(&library);
    }
}

// Previous level, new level and block peak are all 4000, so the trigger alone decides stability.
// Sample 10 at -300 arms it, the zeros that follow do not fire it, and sample 20 does.
TEST_F(CaptureStepTest, TraceStartsAtTheTriggerOrAtSampleZero) {
    Samples samples{};
    samples[10] = -300;
    samples[20] = 4000;
    state.InputLevel = 4000;
    deliver(samples, 4000);
    step.CaptureAndDrawScope(canvas, 258, 180);
    EXPECT_TRUE(state.SignalStable);
    EXPECT_EQ(traceStartRow(), ScopeY(4000, 180));

    samples[10] = -100;  // no longer arms: the trace starts at sample 0
    // Without this, traceStartRow would still find the first tick's trace.
    canvas.clear();
    deliver(samples, 4000);
    step.CaptureAndDrawScope(canvas, 258, 180);
    EXPECT_FALSE(state.SignalStable);
    EXPECT_EQ(traceStartRow(), ScopeY(0, 180));
}

// Stability starts out true and the old samples do contain a trigger, so the false result shows
// that a tick without a capture never counts as stable. Level and spectrum keep their values.
TEST_F(CaptureStepTest, StopOnReadsNothingAndRetriggersTheOldSamples) {
    state.SampleBuffer[5] = -300;
    state.SampleBuffer[6] = 6999;
    state.SpectrumData[3] = 0.5f;
    state.InputLevel = 1234;
    state.SignalStable = true;
    stop.on = true;
    step.CaptureAndDrawScope(canvas, 258, 180);  // the strict mock fails on any library call
    EXPECT_FALSE(state.SignalStable);
    EXPECT_EQ(state.InputLevel, 1234);
    EXPECT_EQ(state.SpectrumData[3], 0.5f);
    // A trace begun at sample 0 would start at the row of value 0, lower down.
    EXPECT_EQ(traceStartRow(), 0);  // drawn from the trigger at sample 6
    EXPECT_TRUE(stop.on);
}

// The low half of 0xFFFFFFFF would read as a level of 65535; the step has to treat the word as a
// failure instead.
TEST_F(CaptureStepTest, FailedLevelStopsCaptureWithAMessage) {
    for (std::uint32_t failure : {kLevelFailed, 0xFFFFFFFFu}) {
        // The previous round left STOP on.
        stop.on = false;
        notifier.messages.clear();
        // This and the next two values are set nonzero or true so that the resets below can be
        // seen. The delivered tone is loud for the same reason.
        state.InputLevel = 2000;
        state.LevelValid = true;
        state.MeasuredFrequency = 440.0;
        deliver(sine(2000, 100), failure);
        step.CaptureAndDrawScope(canvas, 258, 180);
        // An assertion that ends the test, since the next lines index the first message.
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0].text, kInvalidLevelMessage);
        EXPECT_FALSE(notifier.messages[0].error);
        EXPECT_TRUE(notifier.messages[0].stopOn) << "STOP is on while the message is open";
        EXPECT_TRUE(stop.on);
        // Nothing of the last tone stays on the scope, the spectrum and the meters.
        EXPECT_EQ(state.InputLevel, 0.0);
        EXPECT_FALSE(state.SignalStable);
        EXPECT_FALSE(state.LevelValid);
        EXPECT_EQ(state.MeasuredFrequency, 0.0);
        EXPECT_EQ(state.SampleBuffer, decltype(state.SampleBuffer){});
        EXPECT_EQ(state.SpectrumData, decltype(state.SpectrumData){});
        ::testing::Mock::VerifyAndClearExpectations(&library);
    }
}

// Ticks that run while the message is open find STOP on and capture nothing; the switch is set
// on again after the box closes even if one of them changed it.
TEST_F(CaptureStepTest, StopIsOnBeforeAndAfterTheMessage) {
    // Stands in for a message box whose event loop lets another tick run. The nested tick would
    // fail the test if it called the library, as deliver allows one call of each kind. Switching
    // STOP off afterwards shows that the step sets it again once the message returns.
    struct ReenteringNotifier final : Notifier {
        CaptureStep* step = nullptr;
        FakeStopSwitch* stop = nullptr;
        RecordingCanvas* canvas = nullptr;
        void showWarning(const QString&) override {
            step->CaptureAndDrawScope(*canvas, 258, 180);
            stop->on = false;
        }
        void showError(const QString&) override {}
    } reentering;
    // The notifier is fixed at construction, so the fixture's step cannot be used. Step and
    // notifier need each other, hence the pointers filled in below, before the first tick.
    CaptureStep reenteredStep{library, state, stop, reentering, bitmap};
    reentering.step = &reenteredStep;
    reentering.stop = &stop;
    reentering.canvas = &canvas;
    deliver(Samples{}, kLevelFailed);
    reenteredStep.CaptureAndDrawScope(canvas, 258, 180);
    EXPECT_TRUE(stop.on);
}

TEST_F(CaptureStepTest, DrawsTheScopeBitmap) {
    deliver(Samples{}, 0);
    // Without arguments the step paints the bitmap it was constructed with.
    step.CaptureAndDrawScope();
    // Silence gives a flat trace at row 89. Down column 200 the points meet the upper band, the
    // trace, plain background and the lower band; the other two lie on grid lines.
    struct Pixel {
        int x, y;
        Rgb colour;
    } const pixels[] = {
        {200, 5, kScopeBandColour}, {200, 175, kScopeBandColour}, {200, 100, kScopeBackground},
        {215, 110, kScopeGridColour}, {120, 135, kScopeGridColour}, {200, 89, kScopeTraceColour},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(Rgb::fromQColor(bitmap.pixelColor(p.x, p.y)), p.colour) << p.x << "," << p.y;
}

}  // namespace
}  // namespace ws
