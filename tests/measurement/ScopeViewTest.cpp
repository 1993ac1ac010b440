// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/QtPrinters.h"

#include <QImage>
#include <QPainter>

#include "common/QPainterCanvas.h"
#include "common/RecordingCanvas.h"
#include "measurement/CaptureStep.h"
#include "measurement/ScopeView.h"

namespace ws {
namespace {

using Samples = std::array<std::int16_t, kSampleCount>;
using Kind = RecordingCanvas::Kind;

// Entries after the given values stay 0, which neither arms nor fires the trigger, so the tail
// cannot change a case. More than kSampleCount values would write past the array, and each value
// must fit in 16 bits.
Samples startingWith(std::initializer_list<int> values) {
    Samples samples{};
    int i = 0;
    for (int v : values) samples[static_cast<std::size_t>(i++)] = static_cast<std::int16_t>(v);
    return samples;
}

TEST(FindTriggerTest, RisingEdgeWithHysteresis) {
    // One period is 100 samples. Index 28 (-187) is the first value below -125 and index 80 (309)
    // the first above 250 after it, so the trigger is at 80, although the block starts on a peak.
    Samples cosine{};
    for (int n = 0; n < kSampleCount; ++n)
        cosine[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(std::lround(1000 * std::cos(2 * std::numbers::pi * n / 100)));
    // The values sit on either side of each limit: -126 arms and -125 does not, 251 fires and 250
    // does not. If -125 armed, the fourth case would report 1 instead of 5. The last index is
    // itself searched, so a rise at 3 counts with last = 3 and a rise at 4 does not.
    struct Case {
        const char* what;
        Samples samples;
        int last;
        bool found;
        int position;
    } const cases[] = {
        {"silence", Samples{}, 3838, false, 0},
        // -125 at index 27 does not arm, 249 at index 79 does not fire.
        {"cosine of 1000 from its peak", cosine, 3838, true, 80},
        {"dip then rise", startingWith({0, 300, -126, 100, 251}), 3838, true, 4},
        {"exactly -125 does not arm", startingWith({-125, 300, 0, 300, -126, 251}), 3838, true, 5},
        {"exactly 250 does not fire", startingWith({-126, 250, 250, 251}), 3838, true, 3},
        {"never below -125", startingWith({30000, -125, 32767, -100, 30000}), 3838, false, 0},
        {"dip with no rise after it", startingWith({300, -30000, 0}), 3838, false, 0},
        {"rise at the last index searched", startingWith({-200, 0, 0, 251}), 3, true, 3},
        {"rise just past the last index", startingWith({-200, 0, 0, 0, 251}), 3, false, 0},
        {"dip at the last index", startingWith({0, 0, -200, 300}), 2, false, 0},
    };
    for (const Case& c : cases) {
        // Position is both the start of the search and its result, so it is reset for each case. A
        // failed search must leave 0 here.
        int position = 0;
        EXPECT_EQ(FindTrigger(c.samples, position, kTriggerLevel, c.last), c.found) << c.what;
        EXPECT_EQ(position, c.position) << c.what;
    }
}

TEST(FindTriggerTest, SearchStartsAtPositionAndStopsAtTheBufferEnd) {
    // From index 1 the -200 at index 0 is not seen, so the 300 finds the trigger unarmed. The -200
    // at index 2 arms it and the 400 at index 4 fires. A search from 0 would have reported 1.
    Samples samples = startingWith({-200, 300, -200, 0, 400});
    int position = 1;
    EXPECT_TRUE(FindTrigger(samples, position, kTriggerLevel, 3838));
    EXPECT_EQ(position, 4);

    // A last index of 9999 lies beyond the buffer, so the search has to end at 4095, which is
    // still a valid trigger position.
    Samples tail{};
    tail[4094] = -200;
    tail[4095] = 300;
    position = 0;
    EXPECT_TRUE(FindTrigger(tail, position, kTriggerLevel, 9999));
    EXPECT_EQ(position, 4095);
}

// The difference must be strictly less than the margin: from 1000 the margin is 300, so 701 is
// steady and 700 is not. The margin is cut to a whole number: 999.9 gives 299.98, cut to 299, and
// the difference of 299.1 to 1299 is too large.
TEST(LevelIsSteadyTest, MarginIsAFifthOfThePreviousLevelPlus100) {
    struct Case {
        double previous;
        int level;
        bool steady;
    } const cases[] = {
        {1000, 1250, true},  {1000, 1300, false}, {1000, 701, true},   {1000, 700, false},
        {0, 99, true},       {0, 100, false},     {1000.9, 1300, true}, {999.9, 1299, false},
        {32768, 32768, true}, {20000, 24099, true}, {20000, 24100, false},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelIsSteady(c.previous, c.level), c.steady) << c.previous << " -> " << c.level;
}

// Each threshold belongs to the faster time base: 99.99 Hz still gives 8 ms/div and 100 Hz gives
// 4. The step is the number of samples from one column to the next.
TEST(TimeBaseTest, ThresholdsAt100_200_400Hz) {
    struct Case {
        double frequency;
        const char* label;
        int step;
    } const cases[] = {
        {0.0, "8 ms/div", 8},      {99.99, "8 ms/div", 8},  {100.0, "4 ms/div", 4}, {199.99, "4 ms/div", 4},
        {200.0, "2 ms/div", 2},    {399.99, "2 ms/div", 2}, {400.0, "1 ms/div", 1}, {5593.0, "1 ms/div", 1},
    };
    for (const Case& c : cases) {
        const TimeBase timeBase = TimeBaseFor(c.frequency);
        EXPECT_EQ(timeBase.label, QString::fromLatin1(c.label)) << c.frequency;
        EXPECT_EQ(timeBase.step, c.step) << c.frequency;
    }
}

// The rows fit height x (6999 - sample) / 14000, cut toward zero. Sample 0 on 180 rows gives
// 89.99, so 89, and 7000 gives -0.01, so 0 rather than -1. Nothing is clamped: loud samples give
// rows above or below the image.
TEST(ScopeYTest, VerticalMapping) {
    struct Case {
        int sample;
        int height;
        int y;
    } const cases[] = {
        {6999, 180, 0}, {-7001, 180, 180}, {0, 180, 89},     {7000, 180, 0},     {7078, 180, -1},
        {-32768, 180, 511}, {32767, 180, -331}, {0, 100, 49}, {-7001, 100, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(ScopeY(c.sample, c.height), c.y) << c.sample << " on " << c.height;
}

TEST(DrawScopeTest, BandsGridAndLabel) {
    RecordingCanvas canvas;
    DrawScope(canvas, 258, 180, Samples{}, 0, 150.0);

    // The fills are compared in drawing order: top band, bottom band, then the background between
    // them. Each band is a tenth of the height, 18 of 180 rows.
    const auto fills = canvas.opsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 3u);
    struct Fill {
        int l, t, r, b;
        Rgb colour;
    } const expectedFills[] = {
        {0, 0, 258, 18, kScopeBandColour}, {0, 162, 258, 180, kScopeBandColour}, {0, 18, 258, 162, kScopeBackground}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fills[i].x1, expectedFills[i].l);
        EXPECT_EQ(fills[i].y1, expectedFills[i].t);
        EXPECT_EQ(fills[i].x2, expectedFills[i].r);
        EXPECT_EQ(fills[i].y2, expectedFills[i].b);
        EXPECT_EQ(fills[i].brush.colour, expectedFills[i].colour);
    }

    // Grid and trace both consist of LineTo operations, so the pen colour tells them apart. The
    // order counts too: horizontals upwards every 180 / 4 = 45 rows, then verticals leftwards
    // every 258 / 6 = 43 columns, with none at column 0.
    std::vector<std::array<int, 4>> gridLines;
    for (const auto& op : canvas.opsOf(Kind::LineTo))
        if (op.pen.colour == kScopeGridColour) {
            EXPECT_EQ(op.pen.width, 1);
            gridLines.push_back({op.x1, op.y1, op.x2, op.y2});
        }
    const std::vector<std::array<int, 4>> expectedGrid = {
        {0, 135, 258, 135}, {0, 90, 258, 90}, {0, 45, 258, 45}, {0, 0, 258, 0},
        {215, 0, 215, 180}, {172, 0, 172, 180}, {129, 0, 129, 180}, {86, 0, 86, 180}, {43, 0, 43, 180}};
    EXPECT_EQ(gridLines, expectedGrid);

    // 150 Hz falls in the range from 100 to below 200 Hz, hence the 4 ms/div label. The solid
    // brush in the band's colour fills the background behind the letters.
    const auto texts = canvas.opsOf(Kind::TextOut);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "4 ms/div");
    EXPECT_EQ(texts[0].x1, 4);
    EXPECT_EQ(texts[0].y1, 1);
    EXPECT_EQ(texts[0].font.pointSize, 10);
    EXPECT_EQ(texts[0].font.colour, kScopeLabelColour);
    EXPECT_TRUE(texts[0].brush.solid);
    EXPECT_EQ(texts[0].brush.colour, kScopeBandColour);
}

// The trace of a ramp (sample = its index) shows which samples each column reads.
TEST(DrawScopeTest, TraceReadsStartPlusColumnTimesStepAndEndsAtTheBuffer) {
    // A row covers about 78 sample values (14000 / 180), so a shift in the samples read shows at
    // the columns where the ramp moves to the next row.
    Samples ramp{};
    for (int i = 0; i < kSampleCount; ++i) ramp[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    struct Case {
        int start;
        double frequency;
        int step;
        int lastColumn;
    } const cases[] = {
        {0, 0.0, 8, 257},       // 0 Hz before anything is measured: 8 ms/div
        {3000, 50.0, 8, 136},   // 3000 + 136 x 8 = 4088; 4096 would be past the end
        {3838, 500.0, 1, 257},  // the latest trigger with one sample per column ends on 4095
        {3838, 150.0, 4, 64},
        {3838, 250.0, 2, 128},
    };
    for (const Case& c : cases) {
        RecordingCanvas canvas;
        DrawScope(canvas, 258, 180, ramp, c.start, c.frequency);
        std::vector<RecordingCanvas::Op> trace;
        for (const auto& op : canvas.opsOf(Kind::LineTo))
            if (op.pen.colour == kScopeTraceColour) trace.push_back(op);
        // The first column only sets the starting point, so a trace ending on column n has n
        // segments. From 3838 with step 4, column 64 reads 4094 and column 65 would read 4098,
        // past the end. The assertion also guards the indexing below.
        ASSERT_EQ(static_cast<int>(trace.size()), c.lastColumn) << c.start;
        EXPECT_EQ(trace.front().x1, 0);
        EXPECT_EQ(trace.front().y1, ScopeY(c.start, 180));
        for (int x = 1; x <= c.lastColumn; ++x) {
            // Segment x - 1 joins column x - 1 to column x, so its end point shows the sample read
            // for column x.
            const auto& op = trace[static_cast<std::size_t>(x - 1)];
            ASSERT_EQ(op.x2, x);
            ASSERT_EQ(op.y2, ScopeY(c.start + x * c.step, 180)) << c.start << " column " << x;
        }
    }
}

TEST(DrawScopeTest, SilenceIsAFlatLineThroughRow89) {
    RecordingCanvas canvas;
    DrawScope(canvas, 258, 180, Samples{}, 0, 0.0);
    // The loop would also pass with no trace at all. The count rules that out: 258 columns are
    // joined by 257 segments.
    int segments = 0;
    for (const auto& op : canvas.opsOf(Kind::LineTo)) {
        if (op.pen.colour != kScopeTraceColour) continue;
        ++segments;
        EXPECT_EQ(op.y1, 89);
        EXPECT_EQ(op.y2, 89);
    }
    EXPECT_EQ(segments, 257);
}

// The screen image keeps the still parts of each time base; after every tick of a sequence that
// changes the time base back and forth and moves the trace, it is the image of a whole drawing.
TEST(ScopeScreenTest, EveryTickIsPixelIdenticalToAWholeDrawing) {
    QImage bitmap = makeViewBitmap(258, 180);
    ScopeScreen screen(bitmap);
    // The steps run 8, 1, 1, 4, 8, 2, 1, 8, so every time base is drawn, one is repeated at once,
    // and two are returned to after others.
    const double frequencies[] = {0.0, 440.0, 440.0, 150.0, 0.0, 250.0, 440.0, 99.99};
    int tick = 0;
    for (double frequency : frequencies) {
        Samples samples{};
        // The added 50 Hz keeps the 0 Hz ticks from being silent. The amplitude grows to 8300 by
        // the last tick, which takes the trace beyond the top and bottom of the image.
        for (int n = 0; n < kSampleCount; ++n)
            samples[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(
                std::lround((2000 + 900 * tick) * std::sin(2 * std::numbers::pi * (frequency + 50) * n / 44100)));
        const int start = 37 * tick;
        screen.DrawScope(samples, start, frequency);

        QImage whole = makeViewBitmap(258, 180);
        {
            // The enclosing block destroys the painter, which ends its work on the image before
            // the comparison reads it.
            QPainter painter(&whole);
            QPainterCanvas canvas(painter);
            DrawScope(canvas, 258, 180, samples, start, frequency);
        }
        ASSERT_EQ(bitmap, whole) << "tick " << tick << " at " << frequency << " Hz";
        ++tick;
    }
}

}  // namespace
}  // namespace ws
