#include "graph/ScreenGraph.h"

#include <QPainter>

#include "common/QPainterCanvas.h"
#include "graph/LevelGraph.h"

namespace ws {

void DrawScreenGraph(QImage& GraphBitmap, int Selected, const LevelCells& table, GraphGeometry& geometry) {
    QPainter painter(&GraphBitmap);
    QPainterCanvas canvas(painter);
    DrawGraph(canvas, 0, 0, GraphBitmap.width(), GraphBitmap.height(), Selected, kScreenScheme, table, geometry);
}

}  // namespace ws
