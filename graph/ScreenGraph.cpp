#include "graph/ScreenGraph.h"

#include <QPainter>

#include "common/QPainterCanvas.h"
#include "graph/LevelGraph.h"
#include "measurement/Tonewheels.h"

namespace ws {

ScreenGraph::ScreenGraph(QImage& GraphBitmap, GraphGeometry& geometry) : bitmap_(GraphBitmap), geometry_(geometry) {}

bool ScreenGraph::Draw(int Selected, const LevelCells& table) {
    std::vector<QString> cells;
    cells.reserve(kGraphCurveColumns.size() * kMeasuredTonewheels);
    for (int column : kGraphCurveColumns)
        for (int n = 1; n <= kMeasuredTonewheels; ++n) cells.push_back(table.cell(column, n));

    if (drawn_ && Selected == drawnSelected_ && cells == drawnCells_) {
        geometry_ = ComputeGraphGeometry(0, 0, bitmap_.width(), bitmap_.height(), kScreenScheme);
        return false;
    }
    QPainter painter(&bitmap_);
    QPainterCanvas canvas(painter);
    DrawGraph(canvas, 0, 0, bitmap_.width(), bitmap_.height(), Selected, kScreenScheme, table, geometry_);
    drawn_ = true;
    drawnSelected_ = Selected;
    drawnCells_ = std::move(cells);
    return true;
}

}  // namespace ws
