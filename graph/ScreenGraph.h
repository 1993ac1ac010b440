#pragma once
// The screen graph: DrawGraph in the screen scheme over the whole of GraphBitmap.
#include <QImage>
#include <QString>
#include <vector>

#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"

namespace ws {

class ScreenGraph {
public:
    // Both are owned by the main window and outlive this object; GraphBitmap keeps the size it
    // had at start-up. Every drawing on GraphBitmap goes through this object.
    ScreenGraph(QImage& GraphBitmap, GraphGeometry& geometry);

    // Draws GraphBitmap with Selected highlighted and leaves the screen layout in geometry
    // (also after a printout put the page's layout there). The graph's pixels depend only on
    // Selected and the cells it plots, so a drawing of exactly what the bitmap already shows is
    // skipped: a valid tick asks for a redraw every 60 ms, mostly with nothing changed. Returns
    // whether the bitmap changed (the caller then copies it to DrawingBox).
    bool Draw(int Selected, const LevelCells& table);

    const QImage& bitmap() const { return bitmap_; }
    const GraphGeometry& geometry() const { return geometry_; }

private:
    // The plotted cells are those of the last drawing (compared without copying them).
    bool showsCells(const LevelCells& table) const;

    QImage& bitmap_;
    GraphGeometry& geometry_;
    bool drawn_ = false;
    int drawnSelected_ = 0;
    std::vector<QString> drawnCells_;  // the plotted cells of the last drawing, curve by curve
    // Background, grid, numbers and titles depend on the selection alone: drawn once for each
    // selection and copied under the curves, which change with every measurement.
    QImage axes_;
    int axesSelected_ = 0;
};

}  // namespace ws
