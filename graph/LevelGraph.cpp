// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/LevelGraph.h"

#include <algorithm>

#include "common/Arithmetic.h"
#include "common/NumberFormat.h"
#include "graph/GraphScheme.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Paints the level graph in two layers: first the axes, which fill the whole rectangle with the
// background, then the curves of dots on top. Both layers read one GraphGeometry, which DrawGraph
// computes before either. They can also be run apart, so that a caller can keep the axes and
// repaint the dots of a few tonewheels. Canvas pen, brush and font settings carry over from step
// to step, so their order matters.
constexpr int kGridLevels = 25;  // horizontal lines for 0 to 25 mV
const QString kLevelTitle = QStringLiteral("TG Level (mV)");
const QString kPedalLevelTitle = QStringLiteral("TG Level Pedal (mV x 10)");
const QString kTonewheelTitle = QStringLiteral("TG #");

// How far below the x axis a dot may go: far out of sight, but keeps the pixel arithmetic in
// range for absurd cell values such as -1e300.
constexpr double kFarBelowAxis = 1.0e6;

}  // namespace

void TextOutCentered(Canvas& canvas, int x, int y, const QString& text) {
    // The size is measured in the canvas's current font, so the font must be set first. Text 30
    // wide and 12 high centred on (100, 50) starts at (85, 44).
    canvas.TextOut(x - Div(canvas.TextWidth(text), 2), y - Div(canvas.TextHeight(text), 2), text);
}

void TextOutRight(Canvas& canvas, int x, int y, const QString& text) {
    canvas.TextOut(x - canvas.TextWidth(text), y - Div(canvas.TextHeight(text), 2), text);
}

void DrawGraph(Canvas& canvas, int X, int Y, int Width, int Height, int Selected, int Scheme,
               const LevelCells& table, GraphGeometry& geometry) {
    geometry = ComputeGraphGeometry(X, Y, Width, Height, Scheme);
    DrawGraphAxes(canvas, X, Y, Width, Height, Selected, Scheme, geometry);
    DrawGraphCurves(canvas, Y, Selected, Scheme, table, geometry);
}

void DrawGraphCurves(Canvas& canvas, int Y, int Selected, int Scheme, const LevelCells& table,
                     const GraphGeometry& geometry, int first, int last) {
    // A ColPitch of 10 gives radius 5, and 4 for the distortion dots.
    const int radius = Round(geometry.ColPitch / 2);
    // Later curves cover earlier ones where dots meet. The curve number also indexes
    // kGraphCurveColumns, so both must keep the same order.
    for (int curve = CurveFactory; curve < kGraphCurveCount; ++curve) {
        // The distortion dots, drawn last, are one pixel smaller so the others show around them.
        const int curveRadius = curve == CurveDistortion ? radius - 1 : radius;
        DrawGraphCurve(canvas, Y, Selected, curveRadius, CurveColour(Scheme, static_cast<GraphCurve>(curve)),
                       kGraphCurveColumns[static_cast<size_t>(curve)], table, geometry, first, last);
    }
}

void DrawGraphAxes(Canvas& canvas, int X, int Y, int Width, int Height, int Selected, int Scheme,
                   const GraphGeometry& geometry) {
    const GraphSchemeColours& S = SchemeColours(Scheme);
    const GraphGeometry& g = geometry;
    // The pedal title's factor matches GraphDotY, which divides pedal values by ten: a dot at 8.5
    // on the scale stands for 85 mV.
    const QString& levelTitle = Selected >= 1 && Selected <= kPedalTonewheels ? kPedalLevelTitle : kLevelTitle;
    const int halfColumn = Round(g.ColPitch / 2);
    const int numberRowY = g.AxisY + Round(g.RowPitch);

    canvas.font.pointSize = g.LabelFontSize;
    canvas.font.colour = S.LabelText;
    canvas.brush.solid = true;
    canvas.brush.colour = S.Background;
    canvas.FillRect(X, Y, X + Width, Y + Height);

    canvas.brush.colour = S.PedalBand;
    // Moving both edges by half a column puts them between tonewheels, so the band encloses 1 to
    // 12 whole.
    canvas.FillRect(g.TonewheelToX(0) + halfColumn, g.PlotTop, g.TonewheelToX(kPedalTonewheels) + halfColumn,
                    g.AxisY);

    // From here on every text stands in an opaque box of the background colour.
    canvas.brush.colour = S.Background;
    canvas.pen.width = 1;
    // The column loop below numbers multiples of 5 only, so the 1 is written here.
    TextOutCentered(canvas, g.OriginX + Round(g.ColPitch), numberRowY, QStringLiteral("1"));

    for (int i = 0; i <= kGridLevels; ++i) {
        const int y = g.AxisY - Round(i * g.RowPitch);
        const bool major = i % 5 == 0;
        canvas.pen.colour = major ? S.MajorGrid : S.MinorGrid;
        canvas.MoveTo(g.OriginX, y);
        canvas.LineTo(g.PlotRight, y);
        if (major) TextOutRight(canvas, g.OriginX - halfColumn, y, QString::number(i));
    }

    for (int i = 0; i <= kMeasuredTonewheels; ++i) {
        const int x = g.OriginX + Round(i * g.ColPitch);
        const bool major = i % 5 == 0;
        canvas.pen.colour = major ? S.MajorGrid : S.MinorGrid;
        if (major && i > 0) TextOutCentered(canvas, x, numberRowY, QString::number(i));
        // Comes after the grid colour so that it wins; i > 0 keeps the y axis plain when Selected
        // is 0.
        if (i == Selected && i > 0) canvas.pen.colour = S.SelectedLine;
        canvas.MoveTo(x, g.AxisY);
        canvas.LineTo(x, g.PlotTop);
    }

    canvas.font.pointSize = g.TitleFontSize;
    canvas.font.colour = S.TitleText;
    // The titles follow the grid so that their opaque boxes cover the lines behind them.
    canvas.TextOut(g.OriginX + Round(g.ColPitch), g.PlotTop, levelTitle);
    TextOutRight(canvas, g.PlotRight, g.AxisY - Round(3 * g.RowPitch), kTonewheelTitle);
}

int GraphDotY(const QString& cell, int n, int Y, const GraphGeometry& geometry) {
    double v = TextToNumber(cell, 0.0);
    if (n <= kPedalTonewheels) v /= 10;
    const double exactY = geometry.AxisY - v * geometry.RowPitch;
    // Both limits apply before rounding to int. With AxisY 500, RowPitch 16 and Y 0, a value of 20
    // gives 180, while 40 gives -140 and is held at 0.
    return exactY < Y ? Y : Round(std::min(exactY, geometry.AxisY + kFarBelowAxis));
}

void DrawGraphCurve(Canvas& canvas, int Y, int Selected, int Radius, Rgb Colour, int Column,
                    const LevelCells& table, const GraphGeometry& geometry, int first, int last) {
    const GraphGeometry& g = geometry;
    const int r = Radius;
    // Clamping keeps the table rows within 1 to 91; a range that ends up empty draws nothing.
    for (int n = std::max(first, 1); n <= std::min(last, kMeasuredTonewheels); ++n) {
        const int x = g.TonewheelToX(n);
        const int y = GraphDotY(table.cell(Column, n), n, Y, g);
        const Rgb colour = n == Selected ? kSelectedDotColour : Colour;
        canvas.pen.colour = colour;
        canvas.brush.colour = colour;
        canvas.Ellipse(x - r, y - r, x + r, y + r);
    }
}

}  // namespace ws
