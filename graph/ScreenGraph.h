#pragma once
// The screen graph: DrawGraph in the screen scheme over the whole of GraphBitmap.
#include <QImage>

#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"

namespace ws {

// Redraws GraphBitmap (owned by the main window, sized once at start-up) with Selected
// highlighted and leaves the screen layout in geometry. The caller copies the bitmap to
// DrawingBox afterwards.
void DrawScreenGraph(QImage& GraphBitmap, int Selected, const LevelCells& table, GraphGeometry& geometry);

}  // namespace ws
