// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "tests/QtPrinters.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "common/QPainterCanvas.h"
#include "common/RecordingCanvas.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/SpectrumView.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

constexpr int kViewWidth = 483;
constexpr int kViewHeight = 238;
constexpr double kA4Bin41 = 441.4306640625;  // 41 x 44100 / 4096

class SpectrumAnalysisTest : public ::testing::Test {
protected:
    MeasurementState state;
    RecordingCanvas canvas;

    void analyze(bool stable, bool logAxis = true) {
        canvas.clear();
        AnalyzeSpectrum(canvas, kViewWidth, kViewHeight, state, stable, 0, logAxis);
    }
    void setBin(int bin, float magnitude) { state.SpectrumData[static_cast<size_t>(bin)] = magnitude; }
    // A peak of 0.1 with neighbours of 0.05 on both sides.
    void symmetricPeak(int bin) {
        state.SpectrumData.fill(0.0f);
        setBin(bin - 1, 0.05f);
        setBin(bin, 0.1f);
        setBin(bin + 1, 0.05f);
    }
    double peakOffset(int bin) const { return state.MeasuredFrequency / kBinWidth - bin; }
};

TEST_F(SpectrumAnalysisTest, AllZeroSpectrumPeaksAtTheFirstDisplayedBinAndIsTonewheel1) {
    analyze(true);
    EXPECT_EQ(state.MeasuredFrequency, 10.7666015625);
    EXPECT_EQ(state.DetectedTonewheel, 1);
    EXPECT_FALSE(state.LevelValid);
    // Every displayed bin sits on the floor, which is -80 dB: the bottom row of the view.
    const auto lines = canvas.opsOf(RecordingCanvas::Kind::LineTo);
    const bool traceOnBottomRow = std::all_of(lines.begin(), lines.end(), [](const RecordingCanvas::Op& op) {
        return op.pen.colour != Rgb(255, 255, 0) || op.y2 == kViewHeight - 1;
    });
    EXPECT_TRUE(traceOnBottomRow);
}

TEST_F(SpectrumAnalysisTest, NeighboursMoveTheEstimateTowardsTheLargerOneByLessThanTwoThirdsOfABin) {
    struct Case {
        int bin;
        float left, peak, right;
        int direction;  // sign of the offset
    } const cases[] = {
        {41, 0.05f, 0.1f, 0.05f, 0},
        {41, 0.02f, 0.1f, 0.08f, +1},
        {41, 0.08f, 0.1f, 0.02f, -1},
        {41, 0.0f, 0.1f, 0.1f, +1},  // right neighbour as large as the peak: the lower bin wins
        {41, 0.0999f, 0.1f, 0.0f, -1},
        {2, 0.0999f, 0.1f, 0.0f, -1},
        {681, 0.0f, 0.1f, 0.1f, +1},  // bin 682 equal to its left neighbour
    };
    for (const Case& c : cases) {
        state = MeasurementState{};
        setBin(c.bin - 1, c.left);
        setBin(c.bin, c.peak);
        setBin(c.bin + 1, c.right);
        analyze(true);
        const double offset = peakOffset(c.bin);
        if (c.direction == 0) {
            EXPECT_EQ(state.MeasuredFrequency, kA4Bin41);
            EXPECT_EQ(state.DetectedTonewheel, 46);
        } else {
            EXPECT_GT(offset * c.direction, 0.0) << "bin " << c.bin << " left " << c.left << " right " << c.right;
        }
        EXPECT_LT(std::abs(offset), 2.0 / 3.0) << "bin " << c.bin << " left " << c.left << " right " << c.right;
    }
}

TEST(FindTonewheelTest, NearestNominalFrequencyWithinALimitOf1000Hz) {
    struct Case {
        double frequency;
        int tonewheel;
    } const cases[] = {
        {35.67, 2},  // equally far from 2 and 3: the lower wins
        {0.0, 1},
        {440.0, 46},
        {TonewheelFreq[91] + 999.0, 91},
        {TonewheelFreq[91] + 1000.0, 0},
        {20000.0, 0},
        {TonewheelFreq[92], 91},  // 92 to 96 are never candidates
    };
    for (const Case& c : cases) EXPECT_EQ(FindTonewheel(c.frequency), c.tonewheel) << c.frequency;
}

// A bin-1 peak pulled below 10 Hz by a strong DC bin is recognised as tonewheel 1 but never
// counts; the same peak without DC lies above 10 Hz and counts from the second tick.
TEST_F(SpectrumAnalysisTest, FrequenciesOf10HzAndBelowAreNeverValid) {
    struct Case {
        float dc;
        bool belowLimit;
    } const cases[] = {{0.0f, false}, {0.1f, true}};
    for (const Case& c : cases) {
        state = MeasurementState{};
        setBin(0, c.dc);
        setBin(1, 0.1f);
        analyze(true);
        analyze(true);
        EXPECT_EQ(state.DetectedTonewheel, 1);
        EXPECT_EQ(state.MeasuredFrequency <= 10.0, c.belowLimit) << state.MeasuredFrequency;
        EXPECT_EQ(state.LevelValid, !c.belowLimit) << state.MeasuredFrequency;
    }
}

TEST_F(SpectrumAnalysisTest, ValidityNeedsTheSameTonewheelInTwoStableTicksAndUnstableTicksDoNotCount) {
    struct Tick {
        int bin;
        bool stable;
        bool valid;
        int detected;
    } const ticks[] = {
        {41, true, false, 46},   // first recognition
        {41, true, true, 46},    // same again
        {20, false, false, 46},  // unstable: keeps the tonewheel and the harmonics
        {41, true, true, 46},    // the sequence goes on across it
        {82, true, false, 58},   // a change of tonewheel
        {82, true, true, 58},
    };
    for (size_t i = 0; i < std::size(ticks); ++i) {
        const Tick& t = ticks[i];
        symmetricPeak(t.bin);
        setBin(2 * t.bin, 0.01f);
        const auto harmonicsBefore = state.HarmonicPercent;
        analyze(t.stable);
        EXPECT_EQ(state.LevelValid, t.valid) << "tick " << i;
        EXPECT_EQ(state.DetectedTonewheel, t.detected) << "tick " << i;
        EXPECT_NEAR(state.MeasuredFrequency, t.bin * kBinWidth, 1e-9) << "tick " << i;
        if (!t.stable) {
            EXPECT_EQ(state.HarmonicPercent, harmonicsBefore);
            const auto markers = canvas.opsOf(RecordingCanvas::Kind::LineTo);
            EXPECT_TRUE(std::none_of(markers.begin(), markers.end(),
                                     [](const RecordingCanvas::Op& op) { return op.pen.colour == kWhite; }));
        } else {
            EXPECT_NE(state.HarmonicPercent, harmonicsBefore) << "tick " << i;
        }
    }
}

// With the designed width only harmonic windows centred up to bin 484 are searched; a wider
// view still searches only among the displayed bins 1 to 682.
TEST_F(SpectrumAnalysisTest, HarmonicsBeyondTheViewWidthCountAsZero) {
    struct Case {
        int width;
        int peakBin;
        int harmonicBin;
        int order;  // index into HarmonicPercent
        bool searched;
    } const cases[] = {
        {483, 100, 201, 1, true},  {483, 100, 298, 2, true},   {483, 100, 403, 3, true},
        {483, 100, 500, 4, false}, {483, 100, 600, 5, false},  {483, 121, 487, 3, true},
        {483, 97, 485, 4, false},  {2000, 226, 455, 1, true},  {2000, 226, 680, 2, true},
        {2000, 227, 683, 2, false},
    };
    for (const Case& c : cases) {
        state = MeasurementState{};
        setBin(c.peakBin, 0.1f);
        setBin(c.harmonicBin, 0.01f);
        AnalyzeSpectrum(canvas, c.width, kViewHeight, state, true, 0, true);
        for (int h = 1; h < 8; ++h) {
            const double expected = h == c.order && c.searched ? 1.0 : 0.0;  // 10 % smoothed from 0
            EXPECT_NEAR(state.HarmonicPercent[static_cast<size_t>(h)], expected, 1e-3)
                << "width " << c.width << ", peak " << c.peakBin << ", harmonic at " << c.harmonicBin << ", order " << h;
        }
    }
}

TEST_F(SpectrumAnalysisTest, ReferenceBelow001IsReplacedByOne) {
    setBin(41, 0.005f);
    setBin(82, 0.001f);
    analyze(true);
    // 0.1 % of 1.0 instead of 20 % of the peak, smoothed from 0.
    EXPECT_NEAR(state.HarmonicPercent[1], 0.01, 1e-6);
    EXPECT_NEAR(state.HarmonicPercent[0], 0.05, 1e-3);
}

class SpectrumViewTest : public SpectrumAnalysisTest {
protected:
    // Peak of 0.1 in bin 41 (A4), second harmonic at 12.34 % in bin 82, equal neighbours.
    void SetUp() override {
        symmetricPeak(41);
        setBin(82, static_cast<float>(0.1234 * (0.1f + 4.6241e-5)));
    }

    const RecordingCanvas::Op* text(const QString& s) const {
        for (const auto& op : canvas.ops())
            if (op.kind == RecordingCanvas::Kind::TextOut && op.text == s) return &op;
        return nullptr;
    }
    struct Line {
        int x1, y1, x2, y2;
        friend bool operator==(const Line&, const Line&) = default;
    };
    std::vector<Line> linesIn(Rgb colour) const {
        std::vector<Line> lines;
        for (const auto& op : canvas.opsOf(RecordingCanvas::Kind::LineTo))
            if (op.pen.colour == colour) lines.push_back({op.x1, op.y1, op.x2, op.y2});
        return lines;
    }
    void expectText(const QString& s, int x, int y, int pointSize, Rgb colour) const {
        const auto* op = text(s);
        ASSERT_NE(op, nullptr) << s.toStdString();
        EXPECT_EQ(op->x1, x) << s.toStdString();
        EXPECT_EQ(op->y1, y) << s.toStdString();
        EXPECT_EQ(op->font.pointSize, pointSize) << s.toStdString();
        EXPECT_EQ(op->font.colour, colour) << s.toStdString();
        EXPECT_TRUE(op->brush.solid);
        EXPECT_EQ(op->brush.colour, Rgb(16, 16, 16)) << s.toStdString();
    }
    void expectCommonFrame() const {
        const auto fills = canvas.opsOf(RecordingCanvas::Kind::FillRect);
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(std::tie(fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2), std::make_tuple(0, 0, 483, 238));
        EXPECT_EQ(fills[0].brush.colour, Rgb(16, 16, 16));
        EXPECT_EQ(std::tie(fills[1].x1, fills[1].y1, fills[1].x2, fills[1].y2), std::make_tuple(0, 223, 483, 238));
        EXPECT_EQ(fills[1].brush.colour, Rgb(16, 64, 16));

        const int levelY[] = {208, 178, 149, 119, 89, 60, 30};
        const char* levelText[] = {"-60 dB", "-50 dB", "-40 dB", "-30 dB", "-20 dB", "-10 dB", "0 dB"};
        const auto grid = linesIn(Rgb(64, 64, 64));
        for (int i = 0; i < 7; ++i) {
            expectText(QString::fromLatin1(levelText[i]), 4, levelY[i] + 2, 8, Rgb(128, 128, 128));
            EXPECT_NE(std::find(grid.begin(), grid.end(), Line{0, levelY[i], 483, levelY[i]}), grid.end()) << levelY[i];
        }
        EXPECT_EQ(grid.size(), 15u);
    }
    void expectFrequencyGrid(const int (&x)[8], const QStringList& labels) const {
        const auto grid = linesIn(Rgb(64, 64, 64));
        for (int k = 0; k < 8; ++k) {
            EXPECT_NE(std::find(grid.begin(), grid.end(), Line{x[k], 0, x[k], 238}), grid.end()) << x[k];
            expectText(labels[k], x[k] + 3, 1, 8, Rgb(128, 128, 128));
        }
    }
    void expectMarker(int x, int y) const {
        const auto markers = linesIn(kWhite);
        EXPECT_NE(std::find(markers.begin(), markers.end(), Line{x - 5, y, x + 5, y}), markers.end()) << x << "," << y;
        EXPECT_NE(std::find(markers.begin(), markers.end(), Line{x, y - 5, x, y + 5}), markers.end()) << x << "," << y;
    }
    void expectMarkers(int fundamentalX, int harmonicX) const {
        // y of the peak: 2.2 x 0.1 is -6.57 dB; of the harmonic: -24.8 dB (59.25 pixels per 20 dB).
        expectText("441.4 Hz", fundamentalX + 3, 39 - 15, 10, kSilver);
        expectMarker(fundamentalX, 39);
        expectText("12.3%", harmonicX + 3, 93 - 15, 10, Rgb(255, 0, 0));
        expectMarker(harmonicX, 93);
        EXPECT_EQ(linesIn(kWhite).size(), 4u);
        // The trace passes through the peak's pixel.
        const auto trace = linesIn(Rgb(255, 255, 0));
        EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                                [&](const Line& l) { return l.x2 == fundamentalX && l.y2 == 39; }));
    }
};

TEST_F(SpectrumViewTest, OctaveAxis) {
    analyze(true, true);
    expectCommonFrame();
    expectFrequencyGrid({34, 91, 148, 205, 263, 320, 377, 434}, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"});
    expectText("1 Oct/div", 4, 1, 10, Rgb(255, 255, 0));
    expectMarkers(249, 306);
}

TEST_F(SpectrumViewTest, KiloHertzAxis) {
    analyze(true, false);
    expectCommonFrame();
    expectFrequencyGrid({0, 66, 131, 197, 263, 329, 394, 460},
                        {"0kHz", "1kHz", "2kHz", "3kHz", "4kHz", "5kHz", "6kHz", "7kHz"});
    expectText("1 kHz/div", 4, 1, 10, Rgb(255, 255, 0));
    expectMarkers(29, 58);
}

TEST_F(SpectrumViewTest, EqualHarmonicMagnitudesGoToTheLowerBin) {
    setBin(82, 0.0f);
    setBin(80, 0.01f);  // both ends of the window around 82
    setBin(85, 0.01f);
    analyze(true, false);
    expectMarker(56, 98);  // bin 85 would be at 60
}

// A strong low peak puts its readout where the title stands ("1 Oct51.9 Hz"): on either axis, for
// every peak in the top left corner, no marker label's box meets the title's, and a label that
// had to give way stays on its row right beside the title.
TEST_F(SpectrumAnalysisTest, MarkerLabelsNeverCoverTheTitle) {
    using Op = RecordingCanvas::Op;
    const auto meets = [](const Op& a, const Op& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; };
    int movedAside = 0;
    for (const bool logAxis : {true, false}) {
        for (int bin = 2; bin <= 40; ++bin) {
            for (const float magnitude : {0.45f, 0.2f, 0.05f}) {
                state = MeasurementState{};
                setBin(bin, magnitude);
                analyze(true, logAxis);
                const QString title = logAxis ? QStringLiteral("1 Oct/div") : QStringLiteral("1 kHz/div");
                const auto texts = canvas.opsOf(RecordingCanvas::Kind::TextOut);
                const auto titleOp = std::find_if(texts.begin(), texts.end(), [&](const Op& op) { return op.text == title; });
                ASSERT_NE(titleOp, texts.end());
                const auto markers = canvas.opsOf(RecordingCanvas::Kind::LineTo);
                for (const Op& label : texts) {
                    if (label.font.pointSize != 10 || label.text == title) continue;
                    SCOPED_TRACE(label.text.toStdString() + (logAxis ? " on the octave axis" : " on the kHz axis"));
                    EXPECT_FALSE(meets(label, *titleOp));
                    // The label's marker: its horizontal stroke lies 15 rows below the label.
                    const auto marker = std::find_if(markers.begin(), markers.end(), [&](const Op& m) {
                        return m.pen.colour == kWhite && m.y1 == m.y2 && m.y1 == label.y1 + 15;
                    });
                    ASSERT_NE(marker, markers.end());
                    const int markerX = marker->x1 + 5;
                    if (label.x1 != markerX + 3) {
                        EXPECT_EQ(label.x1, titleOp->x2 + 3);
                        ++movedAside;
                    }
                }
            }
        }
    }
    EXPECT_GT(movedAside, 0) << "no peak reached the title: the cases test nothing";
}

TEST(LogFFTswitchTextTest, CheckedReadsLogUncheckedLin) {
    EXPECT_EQ(LogFFTswitchText(true), "LOG");
    EXPECT_EQ(LogFFTswitchText(false), "LIN");
}

// The screen image keeps the still parts of each axis; after every tick of a sequence that
// switches the axis back and forth, moves the peak and turns steadiness on and off, it is the
// image of a whole drawing, and the measurement is the same.
TEST(SpectrumScreenTest, EveryTickIsPixelIdenticalToAWholeDrawing) {
    QImage bitmap = makeViewBitmap(kViewWidth, kViewHeight);
    SpectrumView view(bitmap);
    MeasurementState kept, whole;
    struct Tick {
        int peakBin;
        bool stable;
        bool logAxis;
    };
    const Tick ticks[] = {{41, true, true}, {41, true, true}, {82, false, true}, {20, true, false},
                          {20, true, false}, {300, true, true}, {5, true, false}, {41, true, true}};
    int tick = 0;
    for (const Tick& t : ticks) {
        std::array<float, kSpectrumBins> spectrum{};
        for (int k = 0; k < kSpectrumBins; ++k) spectrum[static_cast<size_t>(k)] = 1e-4f * static_cast<float>(1 + (k * 7 + tick) % 13);
        for (int h = 1; h <= 4; ++h) {
            const int bin = h * t.peakBin;
            if (bin + 1 < kSpectrumBins) spectrum[static_cast<size_t>(bin)] = 0.2f / static_cast<float>(h * h);
            if (bin + 1 < kSpectrumBins) spectrum[static_cast<size_t>(bin + 1)] = 0.05f / static_cast<float>(h);
        }
        kept.SpectrumData = spectrum;
        whole.SpectrumData = spectrum;
        view.AnalyzeSpectrum(kept, t.stable, 0, t.logAxis);

        QImage wholeImage = makeViewBitmap(kViewWidth, kViewHeight);
        {
            QPainter painter(&wholeImage);
            QPainterCanvas canvas(painter);
            AnalyzeSpectrum(canvas, kViewWidth, kViewHeight, whole, t.stable, 0, t.logAxis);
        }
        ASSERT_EQ(bitmap, wholeImage) << "tick " << tick;
        EXPECT_EQ(kept.MeasuredFrequency, whole.MeasuredFrequency);
        EXPECT_EQ(kept.HarmonicPercent, whole.HarmonicPercent);
        EXPECT_EQ(kept.DetectedTonewheel, whole.DetectedTonewheel);
        EXPECT_EQ(kept.LevelValid, whole.LevelValid);
        ++tick;
    }
}

}  // namespace
}  // namespace ws
