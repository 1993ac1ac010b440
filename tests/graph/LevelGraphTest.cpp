// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include <QImage>
#include <QPainter>
#include <vector>

#include "common/QPainterCanvas.h"
#include "common/Arithmetic.h"
#include "common/NumberFormat.h"
#include "common/RecordingCanvas.h"
#include "graph/GraphScheme.h"
#include "graph/LevelGraph.h"
#include "graph/ScreenGraph.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

using Kind = RecordingCanvas::Kind;
using Op = RecordingCanvas::Op;

// Checks the level graph in two ways. Most tests call DrawGraph on a RecordingCanvas through the
// draw helper, then pick dots, grid lines and texts out of the recorded operations and compare
// them with pixel positions worked out from the layout. The image tests let ScreenGraph paint into
// a QImage and look at pixels, and the last one compares its partial redraws with whole drawings.
// DrawGraph also fills in the GraphGeometry, which then translates between tonewheels or levels
// and pixels, so a drawing has to come before any use of the geometry. This constant is the number
// of dots in one curve.
constexpr int kDots = 91;

class LevelGraphTest : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    RecordingCanvas canvas;
    // Output of the drawing: each call of draw replaces the layout with the one for its own box
    // and scheme.
    GraphGeometry geometry;

    void SetUp() override { table.resetToDefault(); }

    // The recording is cleared first because the dots are found by their index from its start;
    // operations left from an earlier drawing would shift them.
    void draw(int X, int Y, int W, int H, int selected, int scheme = kScreenScheme) {
        canvas.clear();
        DrawGraph(canvas, X, Y, W, H, selected, scheme, table, geometry);
    }
    // The dot of tonewheel n in curve c (drawn in curve order, 91 dots each).
    Op dot(GraphCurve c, int n) const { return canvas.opsOf(Kind::Ellipse).at(static_cast<size_t>(c * kDots + n - 1)); }
    // The dots have even diameters (8 and 6), so halving the sum gives their centre without a
    // rounding loss.
    static int centreY(const Op& e) { return (e.y1 + e.y2) / 2; }
    static int centreX(const Op& e) { return (e.x1 + e.x2) / 2; }
    // Vertical grid lines: LineTo ops whose x does not change.
    std::vector<Op> verticalLines() const {
        std::vector<Op> lines;
        // A LineTo operation records its start as well as its end, which is what makes the
        // direction of a line visible here.
        for (const Op& op : canvas.opsOf(Kind::LineTo))
            if (op.x1 == op.x2) lines.push_back(op);
        return lines;
    }
    std::vector<Op> horizontalLines() const {
        std::vector<Op> lines;
        for (const Op& op : canvas.opsOf(Kind::LineTo))
            if (op.y1 == op.y2) lines.push_back(op);
        return lines;
    }
};

TEST_F(LevelGraphTest, ScreenLayoutOfTheDesignedDrawingBox) {
    draw(0, 0, 766, 341, -1);
    // The plot is 749 - 25 = 724 pixels wide for 91 columns and 319 - 8 = 311 high for 26 rows. A
    // row stands for 1 mV, so RowTenth is the height of 0.1 mV.
    EXPECT_DOUBLE_EQ(geometry.ColPitch, 724.0 / 91);
    EXPECT_DOUBLE_EQ(geometry.RowPitch, 311.0 / 26);
    EXPECT_DOUBLE_EQ(geometry.RowTenth, 311.0 / 260);
    EXPECT_EQ(geometry.OriginX, 25);
    EXPECT_EQ(geometry.AxisY, 319);
    EXPECT_EQ(geometry.PlotTop, 8);
    EXPECT_EQ(geometry.PlotRight, 749);
    EXPECT_EQ(geometry.LabelFontSize, 9);
    EXPECT_EQ(geometry.TitleFontSize, 12);
    // Tonewheel n stands n column pitches right of the origin, rounded: 25 + 7.96 gives 33 for the
    // first and 25 + 95.47 gives 120 for the twelfth. Column 0 is the origin itself and has no
    // tonewheel.
    EXPECT_EQ(geometry.TonewheelToX(1), 33);
    EXPECT_EQ(geometry.TonewheelToX(12), 120);
    EXPECT_EQ(geometry.TonewheelToX(91), 749);

    // Background first, then the pedal band half a column either side of tonewheels 1 and 12.
    const auto fills = canvas.opsOf(Kind::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(std::vector<int>({fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2}), std::vector<int>({0, 0, 766, 341}));
    EXPECT_EQ(fills[0].brush.colour, Rgb(16, 32, 16));
    // Half a column is about 4 pixels, so the band runs from 33 - 4 = 29 to 120 + 4 = 124.
    EXPECT_EQ(std::vector<int>({fills[1].x1, fills[1].y1, fills[1].x2, fills[1].y2}), std::vector<int>({29, 8, 124, 319}));
    EXPECT_EQ(fills[1].brush.colour, Rgb(16, 56, 16));

    // One line per millivolt from 0 to 25; the top edge of the plot, at 26, has none. The value
    // for 13 depends on the rounding: 13 x 311 / 26 is exactly 155.5, taken as 156, which gives
    // 163 and not 164. The lines are thus 12 or 11 pixels apart.
    const std::vector<int> rowYs = {319, 307, 295, 283, 271, 259, 247, 235, 223, 211, 199, 187, 175,
                                    163, 152, 140, 128, 116, 104, 92,  80,  68,  56,  44,  32,  20};
    const auto rows = horizontalLines();
    ASSERT_EQ(rows.size(), rowYs.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].y1, rowYs[i]) << i;
        EXPECT_EQ(rows[i].x1, 25);
        EXPECT_EQ(rows[i].x2, 749);
        // Every fifth line, counted from the axis, has the brighter colour, the same lines that
        // carry a level number.
        EXPECT_EQ(rows[i].pen.colour, i % 5 == 0 ? Rgb(88, 88, 88) : Rgb(64, 64, 64)) << i;
    }
    const auto columns = verticalLines();
    // One line for each of the 91 tonewheels and one on the origin.
    ASSERT_EQ(columns.size(), 92u);
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].x1, 25 + Round(static_cast<double>(i) * 724 / 91)) << i;
        EXPECT_EQ(columns[i].y1, 319);
        EXPECT_EQ(columns[i].y2, 8);
        EXPECT_EQ(columns[i].pen.colour, i % 5 == 0 ? Rgb(88, 88, 88) : Rgb(64, 64, 64)) << i;
    }

    EXPECT_EQ(dot(CurveFactory, 1).x2 - dot(CurveFactory, 1).x1, 8);
    EXPECT_EQ(dot(CurveMeasured, 50).x2 - dot(CurveMeasured, 50).x1, 8);
    // Distortion dots are 2 pixels smaller than those of the other curves.
    EXPECT_EQ(dot(CurveDistortion, 1).x2 - dot(CurveDistortion, 1).x1, 6);
    EXPECT_EQ(centreX(dot(CurveReference, 91)), 749);
}

TEST_F(LevelGraphTest, NumbersAndTitlesStandWhereTheirPointsAre) {
    draw(0, 0, 766, 341, -1);
    // Texts come in drawing order: tonewheel 1, the level numbers from 0 to 25, the tonewheel
    // numbers in steps of five, then the two titles. The tests below index into this order, so a
    // text drawn earlier or later moves them all.
    std::vector<QString> expected = {"1", "0", "5", "10", "15", "20", "25"};
    for (int i = 5; i <= 90; i += 5) expected.push_back(QString::number(i));
    expected.push_back("TG Level (mV)");
    expected.push_back("TG #");
    ASSERT_EQ(canvas.texts(), expected);

    const auto texts = canvas.opsOf(Kind::TextOut);
    // Leaves out the last two texts, the titles, which have a font and colour of their own.
    for (size_t i = 0; i + 2 < texts.size(); ++i) {
        EXPECT_EQ(texts[i].font.pointSize, 9) << i;
        EXPECT_EQ(texts[i].font.colour, Rgb(160, 160, 160)) << i;
        EXPECT_EQ(texts[i].brush.colour, Rgb(16, 32, 16)) << i;
    }
    // "1" centred one row below the axis on tonewheel 1; level numbers right-aligned half a
    // column left of the grid on their line; tonewheel numbers centred on their line.
    EXPECT_EQ(centreX(texts[0]), 33);
    EXPECT_EQ(centreY(texts[0]), 331);
    // Index 3 is the level number 10. It ends half a column left of the grid, 25 - 4 = 21, and
    // sits on the line at 319 - 120 = 199.
    EXPECT_EQ(texts[3].x2, 21);
    EXPECT_EQ(centreY(texts[3]), 199);
    EXPECT_EQ(centreX(texts[7]), 65);
    EXPECT_EQ(centreY(texts[7]), 331);

    const Op& levelTitle = texts[texts.size() - 2];
    const Op& tonewheelTitle = texts.back();
    for (const Op* title : {&levelTitle, &tonewheelTitle}) {
        EXPECT_EQ(title->font.pointSize, 12);
        EXPECT_EQ(title->font.colour, Rgb(255, 255, 0));
    }
    EXPECT_EQ(levelTitle.x1, 33);
    EXPECT_EQ(levelTitle.y1, 8);
    EXPECT_EQ(tonewheelTitle.x2, 749);
    // The title stands three rows above the axis: 3 x 11.96 rounds to 36, and 319 - 36 = 283.
    EXPECT_EQ(centreY(tonewheelTitle), 283);
}

TEST_F(LevelGraphTest, PointerMapsToTonewheelAndLevel) {
    draw(0, 0, 766, 341, -1);
    // The change to the next tonewheel does not lie midway between two lines: x 38 is 1.63 columns
    // from the origin and still gives 1, x 39 is 1.76 columns away and gives 2. Positions left of
    // the graph give 1, but there is no such limit on the right, where 755 already gives 92. A
    // caller has to allow for numbers beyond the last plotted tonewheel.
    const struct {
        int x;
        int tonewheel;
    } columns[] = {{-100, 1}, {0, 1}, {38, 1}, {39, 2}, {200, 22}, {747, 90}, {748, 91}, {754, 91}, {755, 92}};
    for (const auto& c : columns) EXPECT_EQ(geometry.XToTonewheel(c.x), c.tonewheel) << c.x;
    // Levels come back in steps of 0.1: at y 200 the pointer is 119 pixels above the axis, 119 /
    // 11.96 = 9.95, reported as 9.9 since the exact value is 9.949. On the axis and below it the
    // level is 0, never negative.
    const struct {
        int y;
        double level;
    } rows[] = {{1, 26.6}, {199, 10.0}, {200, 9.9}, {318, 0.1}, {319, 0.0}, {340, 0.0}, {1000, 0.0}};
    for (const auto& r : rows) EXPECT_DOUBLE_EQ(geometry.YToLevel(r.y), r.level) << r.y;
}

// A pointer can arrive before anything is drawn. These two conversions still return usable values
// then, while TonewheelUnderPointer answers 0 for the same empty geometry.
TEST_F(LevelGraphTest, GeometryWithoutADrawingMapsToTheFirstTonewheelAndLevelZero) {
    const GraphGeometry none;
    EXPECT_EQ(none.XToTonewheel(300), 1);
    EXPECT_DOUBLE_EQ(none.YToLevel(100), 0.0);
}

// The height of a dot is its value times the row pitch, measured up from the axis. Tonewheels 1 to
// 12 are plotted at a tenth, so 68 on tonewheel 1 lies 6.8 rows or 81 pixels up, at 288. On
// tonewheel 13 the same 68 would lie far above the drawing and is held at its top edge, 50. Text
// that is not a number counts as 0 and puts the dot on the axis.
TEST_F(LevelGraphTest, CellValuesPlaceTheDots) {
    const struct {
        const char* name;
        GraphCurve curve;
        int column;
        int tonewheel;
        const char* text;
        int centreY;  // drawn at (10, 50): AxisY 369, RowPitch 311 / 26
    } cases[] = {
        {"pedal drawn at a tenth", CurveFactory, ColFactory, 1, "68", 369 - Round(6.8 * 311 / 26)},
        {"pedal at a tenth, last pedal", CurveReference, ColRef, 12, "100", 369 - Round(10.0 * 311 / 26)},
        {"same value above pedals clamps to the top edge", CurveFactory, ColFactory, 13, "68", 50},
        {"just above the grid stays inside", CurveMeasured, ColScaled, 40, "26", 369 - Round(26.0 * 311 / 26)},
        {"above the area clamps to Y, not PlotTop", CurveMeasured, ColScaled, 41, "26.8", 50},
        {"huge value clamps to Y", CurveMeasured, ColScaled, 42, "1e300", 50},
        {"empty cell on the axis", CurveReference, ColRef, 20, "", 369},
        {"decimal comma is no number", CurveReference, ColRef, 21, "1,5", 369},
        {"text is no number", CurveDistortion, ColDistort, 30, "abc", 369},
        {"negative below the axis", CurveReference, ColRef, 22, "-2", 369 + Round(2.0 * 311 / 26)},
        {"decimal point", CurveDistortion, ColDistort, 31, "2.5", 369 - Round(2.5 * 311 / 26)},
    };
    // The cases use separate cells, so one drawing serves them all.
    for (const auto& c : cases) table.setCell(c.column, c.tonewheel, QString::fromLatin1(c.text));
    draw(10, 50, 766, 341, -1);
    for (const auto& c : cases) {
        const Op e = dot(c.curve, c.tonewheel);
        EXPECT_EQ(centreY(e), c.centreY) << c.name;
        EXPECT_EQ(centreX(e), geometry.TonewheelToX(c.tonewheel)) << c.name;
        EXPECT_EQ(e.brush.colour, CurveColors[0][c.curve]) << c.name;
        EXPECT_EQ(e.pen.colour, CurveColors[0][c.curve]) << c.name;
    }
    // An absurd negative value stays far below, with valid pixel arithmetic.
    table.setCell(ColRef, 23, "-1e300");
    draw(0, 0, 766, 341, -1);
    // There is no matching limit at the lower edge: the dot may leave the box, but its position
    // must still fit an int, which a plain conversion of such a double would not guarantee.
    EXPECT_GT(centreY(dot(CurveReference, 23)), 341);
}

// Only selections from 1 to 91 are highlighted. The table has rows beyond 91, so a selection such
// as 92 can occur and must leave the graph unmarked. Tonewheels 1 to 12 also change the level
// title, because their dots are drawn at a tenth.
TEST_F(LevelGraphTest, SelectionHighlightsDotsLineAndTitle) {
    const struct {
        int selected;
        bool highlighted;
        const char* levelTitle;
    } cases[] = {
        {-1, false, "TG Level (mV)"},           {0, false, "TG Level (mV)"},
        {92, false, "TG Level (mV)"},           {97, false, "TG Level (mV)"},
        {1, true, "TG Level Pedal (mV x 10)"}, {12, true, "TG Level Pedal (mV x 10)"},
        {13, true, "TG Level (mV)"},            {22, true, "TG Level (mV)"},
        {91, true, "TG Level (mV)"},
    };
    for (const auto& c : cases) {
        draw(0, 0, 766, 341, c.selected);
        EXPECT_EQ(canvas.texts()[canvas.texts().size() - 2], QString::fromLatin1(c.levelTitle)) << c.selected;

        std::vector<int> whiteDots;
        const auto ellipses = canvas.opsOf(Kind::Ellipse);
        // The index of an ellipse tells both its curve and its tonewheel, so collecting indices
        // shows that no other dot is white.
        for (size_t i = 0; i < ellipses.size(); ++i) {
            const bool white = ellipses[i].brush.colour == kWhite && ellipses[i].pen.colour == kWhite;
            if (white) whiteDots.push_back(static_cast<int>(i));
        }
        std::vector<int> selectedLines;
        for (const Op& line : verticalLines())
            if (line.pen.colour == Rgb(160, 160, 160)) selectedLines.push_back(line.x1);

        if (!c.highlighted) {
            EXPECT_TRUE(whiteDots.empty()) << c.selected;
            EXPECT_TRUE(selectedLines.empty()) << c.selected;
            continue;
        }
        const int n = c.selected;
        // One white dot per curve, the Distortion dot last and one pixel smaller.
        EXPECT_EQ(whiteDots, std::vector<int>({n - 1, kDots + n - 1, 2 * kDots + n - 1, 3 * kDots + n - 1}));
        EXPECT_EQ(dot(CurveDistortion, n).x2 - dot(CurveDistortion, n).x1,
                  dot(CurveMeasured, n).x2 - dot(CurveMeasured, n).x1 - 2);
        EXPECT_EQ(selectedLines, std::vector<int>({25 + Round(n * 724.0 / 91)})) << c.selected;
    }
}

// On the screen the font sizes grow with the height of the box, from 9 and 12 points at 341 to 43
// and 61 at 1709. In print they stay at 8 and 10 for both heights, and scheme 2 gets the print
// sizes too.
TEST_F(LevelGraphTest, PrintSchemeHasFixedFontSizesAndPaperColours) {
    const struct {
        int scheme;
        int height;
        int labelPoints;
        int titlePoints;
    } cases[] = {
        {kScreenScheme, 341, 9, 12}, {kScreenScheme, 1709, 43, 61}, {kPrintScheme, 341, 8, 10},
        {kPrintScheme, 1709, 8, 10}, {2, 1709, 8, 10},
    };
    for (const auto& c : cases) {
        draw(0, 0, 766, c.height, -1, c.scheme);
        EXPECT_EQ(geometry.LabelFontSize, c.labelPoints) << c.scheme << " " << c.height;
        EXPECT_EQ(geometry.TitleFontSize, c.titlePoints) << c.scheme << " " << c.height;
        const auto texts = canvas.opsOf(Kind::TextOut);
        EXPECT_EQ(texts.front().font.pointSize, c.labelPoints);
        EXPECT_EQ(texts.back().font.pointSize, c.titlePoints);
        // The title font is the last one set and stays in the canvas after the drawing.
        EXPECT_EQ(canvas.font.pointSize, c.titlePoints);
    }
    draw(0, 0, 766, 341, 22, kPrintScheme);
    EXPECT_EQ(canvas.opsOf(Kind::FillRect)[0].brush.colour, kWhite);
    EXPECT_EQ(canvas.opsOf(Kind::FillRect)[1].brush.colour, Rgb(240, 240, 240));
    EXPECT_EQ(canvas.opsOf(Kind::TextOut).back().font.colour, kBlack);
    EXPECT_EQ(dot(CurveFactory, 21).brush.colour, Rgb(32, 178, 170));
    EXPECT_EQ(dot(CurveDistortion, 21).brush.colour, Rgb(148, 0, 211));
    // A selection would be highlighted in the print scheme as well; keeping it off the paper is up
    // to the caller.
    EXPECT_EQ(dot(CurveMeasured, 22).brush.colour, kWhite);
}

TEST_F(LevelGraphTest, ScreenImageShowsBackgroundBandSelectionAndDots) {
    // With 20 mV the Scaled dot is centred at 319 - 239 = 80, and a Distortion of 0 lies on the
    // axis. Both leave y 60 clear, where the selected line is sampled.
    table.setCell(ColScaled, 30, "20");
    table.setCell(ColDistort, 30, "0");
    QImage bitmap = makeViewBitmap(766, 341);
    ScreenGraph screen(bitmap, geometry);
    EXPECT_EQ(screen.Draw(30, table), QRegion(bitmap.rect()));
    const auto at = [&](int x, int y) { return Rgb::fromQColor(bitmap.pixelColor(x, y)); };
    EXPECT_EQ(geometry.AxisY, 319);
    // The first point lies outside the plot. The second lies in the pedal band, between the grid
    // lines at x 49 and 57 and at y 140 and 152, so that it shows the plain fill.
    EXPECT_EQ(at(3, 3), Rgb(16, 32, 16));
    EXPECT_EQ(at(50, 150), Rgb(16, 56, 16));
    EXPECT_EQ(at(geometry.TonewheelToX(30), 60), Rgb(160, 160, 160));
    // Tonewheel 30's Scaled dot at 20 mV is white; tonewheel 31's default factory dot is its colour.
    EXPECT_EQ(at(geometry.TonewheelToX(30), 319 - Round(20 * 311.0 / 26)), kWhite);
    // The default is read from the table, so the test does not depend on its number.
    const int factory31 = 319 - Round(TextToNumber(table.cell(ColFactory, 31)) * 311.0 / 26);
    EXPECT_EQ(at(geometry.TonewheelToX(31), factory31), Rgb(95, 158, 160));
}

// The tick asks for a redraw in every valid tick. After every change of a sequence the bitmap
// shows exactly what DrawGraph draws for the same inputs; what changed is redrawn column by
// column, nothing when no dot moves, and the screen layout always comes back (a printout leaves
// the page's layout behind). So also on a screen that scales, where the graph keeps its layout
// in its own pixels and is drawn with more of them.
class ScreenGraphTest : public LevelGraphTest, public ::testing::WithParamInterface<qreal> {};

// At a fractional ratio the edge of a redrawn column can fall inside a device pixel, where a
// partial redraw would most easily differ from a whole one.
INSTANTIATE_TEST_SUITE_P(PixelRatios, ScreenGraphTest, ::testing::Values(1.0, 2.0, 1.5, 1.25, 1.75));

TEST_P(ScreenGraphTest, RedrawsOnlyWhatChangedPixelIdenticalToAWholeDrawing) {
    const QRect area(0, 0, 766, 341);
    QImage bitmap = makeViewBitmap(766, 341, GetParam());
    // The ScreenGraph works on the fixture's geometry, the same object a printout overwrites.
    ScreenGraph screen(bitmap, geometry);
    ASSERT_EQ(screen.Draw(30, table), QRegion(area));
    geometry = ComputeGraphGeometry(480, 680, 3840, 1709, kPrintScheme);
    // Nothing needs painting, yet the layout must be put back; otherwise the pointer would be
    // translated with the measures of the page.
    EXPECT_TRUE(screen.Draw(30, table).isEmpty());
    EXPECT_EQ(geometry.AxisY, 319);
    EXPECT_EQ(geometry.OriginX, 25);

    enum Redraw { Nothing, Columns, Whole };
    // The steps build on each other, so their order matters. At 12.5 the dot lies 149.5 pixels up,
    // at 12.52 it lies 149.8 up, and both round to 150, hence no redraw. A whole redraw is
    // expected where the level title changes, as from tonewheel 31 to 5 or from 1 to 91; from 5 to
    // 6 the title stays and columns are enough.
    const struct {
        const char* change;
        int selected;
        int column, row;
        const char* text;
        Redraw redraw;
    } changes[] = {
        {"a Scaled cell", 30, ColScaled, 30, "12.5", Columns},
        {"the same value written otherwise", 30, ColScaled, 30, "12.50", Nothing},
        {"a value that moves no pixel", 30, ColScaled, 30, "12.52", Nothing},
        {"the neighbour's dot, overlapping", 30, ColScaled, 31, "12.4", Columns},
        {"the other neighbour", 30, ColDistort, 29, "12.6", Columns},
        {"another selection", 31, ColLevel, 1, "0", Columns},
        {"a Ref cell far away", 31, ColRef, 91, "3", Columns},
        {"above the top of the graph", 31, ColRef, 90, "40", Columns},
        {"below the axis", 31, ColFactory, 89, "-2", Columns},
        {"a pedal tonewheel selected: another title", 5, ColFactory, 1, "60", Whole},
        {"a pedal cell", 5, ColScaled, 12, "70", Columns},
        {"another pedal tonewheel", 6, ColDistort, 13, "4", Columns},
        {"no selection", 0, ColScaled, 40, "8", Whole},
        {"the first tonewheel", 1, ColScaled, 1, "80", Whole},
        {"the last tonewheel", 91, ColScaled, 91, "9", Whole},
        {"the Level column is not plotted", 91, ColLevel, 50, "99", Nothing},
        {"nor are the harmonics", 91, ColK2, 50, "3", Nothing},
        {"selection beyond the graph", 92, ColScaled, 90, "7", Columns},
    };
    // The reference picture has a geometry of its own, so that drawing it cannot restore the
    // layout ScreenGraph is responsible for.
    QImage whole = makeViewBitmap(766, 341, GetParam());
    GraphGeometry wholeGeometry;
    for (const auto& c : changes) {
        table.setCell(c.column, c.row, QString::fromLatin1(c.text));
        const QRegion redrawn = screen.Draw(c.selected, table);
        {
            // The painter ends with this block, which finishes the drawing before the two images
            // are compared.
            QPainter painter(&whole);
            QPainterCanvas canvas(painter);
            DrawGraph(canvas, 0, 0, 766, 341, c.selected, kScreenScheme, table, wholeGeometry);
        }
        // A difference ends the test here, because the next partial redraw would start from a
        // wrong picture.
        ASSERT_EQ(bitmap, whole) << c.change;
        switch (c.redraw) {
        case Nothing: EXPECT_TRUE(redrawn.isEmpty()) << c.change; break;
        case Columns: {
            // At most three tonewheels change (two selections and a cell): their columns, 13
            // pixels wide here.
            int area = 0;
            // The rectangles of a QRegion do not overlap, so their sum is the redrawn area. The
            // limit of 13299 pixels is about 5 % of the 261206 in the whole graph.
            for (const QRect& part : redrawn) area += part.width() * part.height();
            EXPECT_GT(area, 0) << c.change;
            EXPECT_LE(area, 3 * 13 * 341) << c.change;
            break;
        }
        case Whole: EXPECT_EQ(redrawn, QRegion(area)) << c.change; break;
        }
    }
}

}  // namespace
}  // namespace ws
