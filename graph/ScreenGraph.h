// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The screen graph: DrawGraph in the screen scheme over the whole of GraphBitmap, redrawing only
// the columns of the tonewheels whose picture changed.
#include <QImage>
#include <QRegion>
#include <QString>
#include <array>

#include "common/KeptBackgrounds.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphScheme.h"
#include "graph/LevelGraph.h"
#include "measurement/LevelCells.h"
#include "measurement/Tonewheels.h"

namespace ws {

class ScreenGraph {
public:
    // Both are owned by the session and outlive this object. Every drawing on GraphBitmap goes
    // through this object; the graph is laid out in the bitmap's own pixels (ViewSize), which a
    // screen that scales holds more of.
    ScreenGraph(QImage& GraphBitmap, GraphGeometry& geometry);

    // Makes GraphBitmap show DrawGraph with Selected highlighted and leaves the screen layout in
    // geometry (also after a printout put the page's layout there). A valid tick asks for a
    // redraw every 60 ms, mostly for one changed tonewheel or none: only the columns of the
    // tonewheels whose dots moved or changed colour are restored from the kept axes and their
    // dots drawn again; the picture is pixel for pixel that of a whole drawing. Returns the
    // part of the bitmap that changed (empty when nothing did), for the copy to DrawingBox.
    QRegion Draw(int Selected, const LevelCells& table);

    const QImage& bitmap() const { return bitmap_; }
    const GraphGeometry& geometry() const { return geometry_; }

private:
    // Draws the whole bitmap over the axes and notes every dot it plots.
    QRegion drawWhole(int Selected, const LevelCells& table, const QImage& axes);
    // Restores the column of tonewheel n from the axes and draws every dot that reaches into it.
    QRect drawColumn(int n, int Selected, const LevelCells& table, const QImage& axes);

    QImage& bitmap_;
    GraphGeometry& geometry_;
    bool drawn_ = false;
    QSize drawnSize_;  // in the view's own pixels
    qreal drawnRatio_ = 1.0;
    int drawnSelected_ = 0;
    // Background, grid, numbers and titles depend on the selection alone: drawn once for each
    // selection and kept under the dots, which change with every measurement.
    KeptBackgrounds axes_{1};
    // Of the last drawing, curve by curve and tonewheel by tonewheel (index n - 1): the plotted
    // cell texts and the y of each dot's centre.
    std::array<std::array<QString, kMeasuredTonewheels>, kGraphCurveCount> drawnCells_;
    std::array<std::array<int, kMeasuredTonewheels>, kGraphCurveCount> drawnY_{};
};

}  // namespace ws
