// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphEditing.h"

#include <algorithm>

#include "common/NumberFormat.h"
#include "graph/ScreenGraph.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

constexpr double kLevelLimit = 100.0;  // mV, the highest unscaled level the pointer writes
constexpr double kSmallestLevel = 0.1;  // mV; below it the Level cell reads "0", never empty

}  // namespace

GraphEditing::GraphEditing(LevelTable& table, MeasurementState& state, ScreenGraph& screenGraph)
    : table_(table), state_(state), screenGraph_(screenGraph) {}

std::optional<GraphPointerReadouts> GraphEditing::DrawingBoxMouseDown(PointerButtons Shift, int X, int Y, bool EditOn,
                                                                      double RecShift) {
    // A press while a stroke is open (its release went elsewhere) carries on that stroke.
    table_.beginStroke(QStringLiteral("Draw Levels"));
    dragging_ = true;
    return DrawingBoxMouseMove(Shift, X, Y, EditOn, RecShift);
}

std::optional<GraphPointerReadouts> GraphEditing::DrawingBoxMouseMove(PointerButtons Shift, int X, int Y, bool EditOn,
                                                                      double RecShift) {
    if (!Shift.Left && !Shift.Right) return std::nullopt;
    const int n = std::min(screenGraph_.geometry().XToTonewheel(X), kMeasuredTonewheels);
    if (Shift.Left && n > kPedalTonewheels && EditOn && Y > 0) WriteLevel(n, Y, RecShift);

    screenGraph_.Draw(n, table_);
    table_.setCurrentRow(n);
    state_.SelectedTonewheel = n;
    return GraphPointerReadouts{n, QString::number(n), table_.cell(ColLevel, n) + QStringLiteral(" mV")};
}

void GraphEditing::WriteLevel(int n, int Y, double RecShift) {
    // A stroke ended before its release (the window lost the focus, a command or a box came)
    // draws nothing more until the next press: one press, at most one step.
    if (dragging_ && !table_.strokeOpen()) return;
    // A drag whose press went elsewhere (EDIT switched on meanwhile) writes a stroke too.
    table_.beginStroke(QStringLiteral("Draw Levels"));
    dragging_ = true;
    const double level = screenGraph_.geometry().YToLevel(Y);
    table_.setStrokeCell(ColScaled, n, numberFormat().shortest(level));
    // The slider's range keeps the factor between 0.5 and 1.5.
    const double factor = (std::clamp(RecShift, -50.0, 50.0) + 100) / 100;
    const double unscaled = std::min(level / factor, kLevelLimit);
    table_.setStrokeCell(ColLevel, n, unscaled < kSmallestLevel ? QStringLiteral("0") : FormatFloat(u"##.#", unscaled));
}

void GraphEditing::DrawingBoxMouseUp(PointerButtons stillHeld) {
    state_.RescalePending = true;
    if (stillHeld.Left || stillHeld.Right) return;
    dragging_ = false;
    table_.endStroke();
}

void GraphEditing::endStroke() {
    if (!table_.strokeOpen()) return;
    state_.RescalePending = true;
    table_.endStroke();
}

}  // namespace ws
