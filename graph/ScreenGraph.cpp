#include "graph/ScreenGraph.h"

#include <QPainter>

#include "common/QPainterCanvas.h"
#include "graph/LevelGraph.h"
#include "measurement/Tonewheels.h"

namespace ws {

ScreenGraph::ScreenGraph(QImage& GraphBitmap, GraphGeometry& geometry) : bitmap_(GraphBitmap), geometry_(geometry) {}

bool ScreenGraph::Draw(int Selected, const LevelCells& table) {
    geometry_ = ComputeGraphGeometry(0, 0, bitmap_.width(), bitmap_.height(), kScreenScheme);
    if (drawn_ && Selected == drawnSelected_ && showsCells(table)) return false;

    if (axes_.size() != bitmap_.size() || Selected != axesSelected_) {
        axes_ = makeViewBitmap(bitmap_.width(), bitmap_.height());
        QPainter painter(&axes_);
        QPainterCanvas canvas(painter);
        DrawGraphAxes(canvas, 0, 0, axes_.width(), axes_.height(), Selected, kScreenScheme, geometry_);
        axesSelected_ = Selected;
    }
    QPainter painter(&bitmap_);
    painter.drawImage(0, 0, axes_);
    QPainterCanvas canvas(painter);
    DrawGraphCurves(canvas, 0, Selected, kScreenScheme, table, geometry_);
    drawn_ = true;
    drawnSelected_ = Selected;
    drawnCells_.clear();
    for (int column : kGraphCurveColumns)
        for (int n = 1; n <= kMeasuredTonewheels; ++n) drawnCells_.push_back(table.cell(column, n));
    return true;
}

bool ScreenGraph::showsCells(const LevelCells& table) const {
    auto drawn = drawnCells_.cbegin();
    for (int column : kGraphCurveColumns)
        for (int n = 1; n <= kMeasuredTonewheels; ++n, ++drawn)
            if (table.cell(column, n) != *drawn) return false;
    return true;
}

}  // namespace ws
