// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed graph page: a title, the graph in the print scheme inside a black frame, a legend
// and the date of printing. Drawn onto any canvas, so tests draw pages without a printer.
#include <QString>

#include "common/Canvas.h"
#include "common/Rgb.h"
#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"
#include "table/PrintDate.h"

namespace ws {

// The page title and the print job's title.
inline const QString kGraphPrintTitle = QStringLiteral("Lindqvark Wheelsight Graph");

// Where the parts of the page lie, in device pixels of the printable area.
struct GraphPageLayout {
    int top = 0;     // y of the title line
    int gap = 0;     // between title and graph, and between graph and legend
    int left = 0;    // left edge of title, graph, legend and date line
    int width = 0;   // of the graph
    int height = 0;  // of the graph: the screen graph's aspect ratio
    int Y = 0;       // top edge of the graph
};

// The layout on a pageWidth x pageHeight printable area for a screen graph of
// bitmapWidth x bitmapHeight pixels.
GraphPageLayout ComputeGraphPage(int pageWidth, int pageHeight, int bitmapWidth, int bitmapHeight);

// One legend line at (x, y): a square of the colour outlined with the pen, the text beside it in
// the current font; y advances to the next line.
void DrawLegendEntry(Canvas& canvas, int x, int& y, Rgb colour, const QString& text);

// The whole page. The graph is drawn with nothing selected, so geometry is left describing the
// page until the screen graph is drawn again.
void PrintGraphPage(Canvas& canvas, int pageWidth, int pageHeight, int bitmapWidth, int bitmapHeight,
                    const LevelCells& table, GraphGeometry& geometry, const PrintDate& printed);

}  // namespace ws
