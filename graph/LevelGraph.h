// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level graph: tonewheels 1 to 91 along x, mV up y, four curves of dots from the level
// table. One routine draws it onto any canvas at any origin and size: the screen image
// (scheme 0) and the printed page (scheme 1).
#include <QString>
#include <array>

#include "common/Canvas.h"
#include "common/Rgb.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphScheme.h"
#include "measurement/LevelCells.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {

// The table column each curve plots, in drawing order.
inline constexpr std::array<int, kGraphCurveCount> kGraphCurveColumns = {ColFactory, ColRef, ColScaled, ColDistort};

// Draws the whole graph into the Width x Height rectangle at (X, Y) and leaves its layout in
// geometry. Selected 1 to 91 is highlighted (white dots, a lighter line); any other value
// highlights nothing. Reads rows 1 to 91 of the Factory, Ref, Scaled and Distort columns.
// Leaves the canvas font at the title size and colour.
void DrawGraph(Canvas& canvas, int X, int Y, int Width, int Height, int Selected, int Scheme,
               const LevelCells& table, GraphGeometry& geometry);

// Background, pedal band, grid, numbers and axis titles, by an already computed geometry.
void DrawGraphAxes(Canvas& canvas, int X, int Y, int Width, int Height, int Selected, int Scheme,
                   const GraphGeometry& geometry);

// The four curves in their order and colours, by an already computed geometry: the dots of
// tonewheels first to last (all 91 by default).
void DrawGraphCurves(Canvas& canvas, int Y, int Selected, int Scheme, const LevelCells& table,
                     const GraphGeometry& geometry, int first = 1, int last = kMeasuredTonewheels);

// One curve of dots from a table column, tonewheels first to last (all 91 by default); Y is the
// top edge of the drawing rectangle, the highest a dot's centre goes.
void DrawGraphCurve(Canvas& canvas, int Y, int Selected, int Radius, Rgb Colour, int Column,
                    const LevelCells& table, const GraphGeometry& geometry, int first = 1,
                    int last = kMeasuredTonewheels);

// The y pixel of the centre of tonewheel n's dot for the cell text of its curve: pedal
// tonewheels 1 to 12 are drawn at a tenth of their value, and no centre lies above Y.
int GraphDotY(const QString& cell, int n, int Y, const GraphGeometry& geometry);

// Text centred on (x, y).
void TextOutCentered(Canvas& canvas, int x, int y, const QString& text);
// Text with its right edge on x, vertically centred on y.
void TextOutRight(Canvas& canvas, int x, int y, const QString& text);

}  // namespace ws
