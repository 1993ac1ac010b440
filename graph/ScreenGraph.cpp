// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/ScreenGraph.h"

#include <QPainter>
#include <algorithm>

#include "common/Arithmetic.h"
#include "common/QPainterCanvas.h"
#include "graph/LevelGraph.h"

namespace ws {
namespace {

// Keeps GraphBitmap showing the current level graph while repainting as little as possible. Draw
// lays out the geometry, gets the axes picture for the selection and compares the table with its
// notes of the last drawing. It then either repaints everything or restores and redraws single
// columns. The notes must match what the bitmap shows, so both paths update them; a change they
// miss would stay unpainted.
bool hasPedalTitle(int selected) { return selected >= 1 && selected <= kPedalTonewheels; }
// Also guards the indexing of the changed flags, as a selection may lie outside 1 to 91.
bool highlightsATonewheel(int selected) { return selected >= 1 && selected <= kMeasuredTonewheels; }

}  // namespace

ScreenGraph::ScreenGraph(QImage& GraphBitmap, GraphGeometry& geometry) : bitmap_(GraphBitmap), geometry_(geometry) {}

QRegion ScreenGraph::Draw(int Selected, const LevelCells& table) {
    const QSize size = ViewSize(bitmap_);
    // Computed on every call because the geometry is shared and may hold another layout; the axes
    // callback and all dot positions below rely on it.
    geometry_ = ComputeGraphGeometry(0, 0, size.width(), size.height(), kScreenScheme);
    const QImage& axes = axes_.background(Selected, bitmap_, [&](Canvas& canvas) {
        DrawGraphAxes(canvas, 0, 0, size.width(), size.height(), Selected, kScreenScheme, geometry_);
    });
    // The axes of two selections differ in the two selected lines, and in the y-axis title
    // when one selection is a pedal tonewheel and the other is not.
    if (!drawn_ || size != drawnSize_ || bitmap_.devicePixelRatio() != drawnRatio_ ||
        hasPedalTitle(Selected) != hasPedalTitle(drawnSelected_))
        return drawWhole(Selected, table, axes);

    // One element more than there are tonewheels, so that n is the index; element 0 stays unused.
    std::array<bool, kMeasuredTonewheels + 1> changed{};
    if (Selected != drawnSelected_) {
        // Going from 40 to 41 marks both: 40 loses its highlight and 41 gains it.
        if (highlightsATonewheel(drawnSelected_)) changed[static_cast<size_t>(drawnSelected_)] = true;
        if (highlightsATonewheel(Selected)) changed[static_cast<size_t>(Selected)] = true;
    }
    for (int curve = 0; curve < kGraphCurveCount; ++curve) {
        const int column = kGraphCurveColumns[static_cast<size_t>(curve)];
        for (int n = 1; n <= kMeasuredTonewheels; ++n) {
            const QString cell = table.cell(column, n);
            QString& drawnCell = drawnCells_[static_cast<size_t>(curve)][static_cast<size_t>(n - 1)];
            if (cell == drawnCell) continue;
            // Noted even if the dot stays put, so that the same text is not converted again next
            // time.
            drawnCell = cell;
            int& drawnY = drawnY_[static_cast<size_t>(curve)][static_cast<size_t>(n - 1)];
            const int y = GraphDotY(cell, n, 0, geometry_);
            // Different texts can land on one pixel: with AxisY 500 and RowPitch 16, 12.31 and
            // 12.33 both give 303.
            if (y == drawnY) continue;
            drawnY = y;
            changed[static_cast<size_t>(n)] = true;
        }
    }
    // Updated only now, since the comparison above needs the previous selection.
    drawnSelected_ = Selected;

    QRegion region;
    for (int n = 1; n <= kMeasuredTonewheels; ++n)
        if (changed[static_cast<size_t>(n)]) region += drawColumn(n, Selected, table, axes);
    return region;
}

QRegion ScreenGraph::drawWhole(int Selected, const LevelCells& table, const QImage& axes) {
    const QRect whole(QPoint(), ViewSize(bitmap_));
    // Copying the axes over the bitmap wipes the old dots, so it must come before the curves.
    CopyViewImage(bitmap_, axes, whole);
    {
        QPainter painter(&bitmap_);
        QPainterCanvas canvas(painter);
        DrawGraphCurves(canvas, 0, Selected, kScreenScheme, table, geometry_);
    }
    for (int curve = 0; curve < kGraphCurveCount; ++curve) {
        const int column = kGraphCurveColumns[static_cast<size_t>(curve)];
        for (int n = 1; n <= kMeasuredTonewheels; ++n) {
            const size_t c = static_cast<size_t>(curve), i = static_cast<size_t>(n - 1);
            drawnCells_[c][i] = table.cell(column, n);
            // Uses the same top edge and geometry as the comparison in Draw, so that unchanged
            // cells compare equal there.
            drawnY_[c][i] = GraphDotY(drawnCells_[c][i], n, 0, geometry_);
        }
    }
    drawn_ = true;
    drawnSize_ = whole.size();
    drawnRatio_ = bitmap_.devicePixelRatio();
    drawnSelected_ = Selected;
    return QRegion(whole);
}

QRect ScreenGraph::drawColumn(int n, int Selected, const LevelCells& table, const QImage& axes) {
    const GraphGeometry& g = geometry_;
    // The farthest a dot's pixels lie from its centre column, with a pixel to spare.
    const int reach = std::max(Round(g.ColPitch / 2), 0) + 2;
    const int x = g.TonewheelToX(n);
    const QSize size = ViewSize(bitmap_);
    // With ColPitch 10, reach is 7 and the column 15 pixels wide, less whatever falls outside the
    // bitmap.
    const QRect column = QRect(x - reach, 0, 2 * reach + 1, size.height()) & QRect(QPoint(), size);
    if (column.isEmpty()) return column;
    CopyViewImage(bitmap_, axes, column);
    // Every dot that reaches into the column is drawn again, clipped to it, in the order of a
    // whole drawing, so that overlapping dots cover each other as they do there.
    int first = n, last = n;
    while (first > 1 && g.TonewheelToX(first - 1) + reach >= column.left()) --first;
    while (last < kMeasuredTonewheels && g.TonewheelToX(last + 1) - reach <= column.right()) ++last;
    // With ColPitch 10 the range is now n - 1 to n + 1: a dot 10 pixels away reaches into the
    // column, one 20 away does not.
    QPainter painter(&bitmap_);
    // Without the clip, neighbouring dots would also be painted outside the column, over dots that
    // should cover them and beyond the returned area.
    painter.setClipRect(CopiedArea(bitmap_, column));
    QPainterCanvas canvas(painter);
    DrawGraphCurves(canvas, 0, Selected, kScreenScheme, table, g, first, last);
    return column;
}

}  // namespace ws
