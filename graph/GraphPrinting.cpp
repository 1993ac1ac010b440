// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphPrinting.h"

#include <array>

#include "common/Arithmetic.h"
#include "graph/GraphScheme.h"
#include "graph/LevelGraph.h"

namespace ws {
namespace {

// Lays out and draws the printed page from top to bottom: title, graph, frame, legend, date.
// ComputeGraphPage derives the positions from the page size and the screen bitmap's proportions,
// and PrintGraphPage draws by them, passing a running y through DrawLegendEntry. Pen, brush and
// font are state shared on the canvas, so the order of the settings matters.
const QString kFontFace = QStringLiteral("Arial");
constexpr int kTitlePoints = 12;
constexpr int kLegendPoints = 10;

struct LegendLine {
    Rgb colour;
    const char* text;
};

// Colours come from the print scheme's own tables, so the legend follows a change made there.
constexpr std::array<LegendLine, 5> kLegend = {{
    {SchemeColours(kPrintScheme).PedalBand, "Pedal Range (Complex Tonewheels), Level x 10"},
    {CurveColour(kPrintScheme, CurveFactory), "Factory Generator Alignment"},
    {CurveColour(kPrintScheme, CurveReference), "Reference Generator"},
    {CurveColour(kPrintScheme, CurveMeasured), "Measured Generator"},
    {CurveColour(kPrintScheme, CurveDistortion), "Measured Generator, % Total Harmonic Distortion (THD)"},
}};

}  // namespace

GraphPageLayout ComputeGraphPage(int pageWidth, int pageHeight, int bitmapWidth, int bitmapHeight) {
    GraphPageLayout page;
    page.top = Round(pageHeight * 0.05);
    page.gap = Round(pageHeight * 0.05);
    page.left = Round(pageWidth * 0.1);
    page.width = Round(pageWidth * 0.8);
    // Multiplied in long long so that large printer resolutions don't overflow int. A width of
    // 3840 with a 1000 x 400 bitmap gives 1536; a bitmap without width gives 0.
    page.height = bitmapWidth > 0 ? static_cast<int>(static_cast<long long>(page.width) * bitmapHeight / bitmapWidth) : 0;
    page.Y = page.top + page.gap;
    return page;
}

void DrawLegendEntry(Canvas& canvas, int x, int& y, Rgb colour, const QString& text) {
    const Rgb remembered = canvas.brush.colour;
    const int a = Div(canvas.TextHeight(text) * 12, 10);
    canvas.pen.colour = kBlack;
    canvas.brush.colour = colour;
    canvas.Rectangle(x, y, x + a, y + a);
    // Put back before the text, so that it and later drawing use the caller's brush, not the
    // square's colour. With a text height of 20 the square is 24, the text starts 36 right and 3
    // down, and y advances by 36.
    canvas.brush.colour = remembered;
    canvas.TextOut(x + Div(a * 15, 10), y + Div(a, 8), text);
    y += Div(a * 15, 10);
}

void PrintGraphPage(Canvas& canvas, int pageWidth, int pageHeight, int bitmapWidth, int bitmapHeight,
                    const LevelCells& table, GraphGeometry& geometry, const PrintDate& printed) {
    const GraphPageLayout page = ComputeGraphPage(pageWidth, pageHeight, bitmapWidth, bitmapHeight);

    canvas.brush = Canvas::Brush{kWhite, true};
    canvas.font = Canvas::Font{kFontFace, kTitlePoints, false, kBlack};
    canvas.pen = Canvas::Pen{kBlack, 1};
    canvas.TextOut(page.left, page.top, kGraphPrintTitle);

    DrawGraph(canvas, page.left, page.Y, page.width, page.height, -1, kPrintScheme, table, geometry);
    // Measured before the legend font is set, so the step follows the font in effect after
    // DrawGraph.
    const int lineStep = Div(canvas.TextHeight(QStringLiteral("ABC")) * 15, 10);

    canvas.brush.colour = kBlack;
    // This width also outlines the legend squares, since DrawLegendEntry changes only the pen's
    // colour.
    canvas.pen = Canvas::Pen{kBlack, 2};
    canvas.FrameRect(page.left, page.Y, page.left + page.width, page.Y + page.height);

    int y = page.Y + page.height + page.gap;
    canvas.brush.colour = kWhite;
    canvas.font = Canvas::Font{kFontFace, kLegendPoints, false, kBlack};
    for (const LegendLine& line : kLegend) DrawLegendEntry(canvas, page.left, y, line.colour, QString::fromLatin1(line.text));

    y += lineStep;
    canvas.TextOut(page.left, y, QStringLiteral("Print Date: ") + printed.date + QStringLiteral("  Time: ") + printed.time);
    if (!printed.conditions.isEmpty()) canvas.TextOut(page.left, y + lineStep, printed.conditions);
}

}  // namespace ws
