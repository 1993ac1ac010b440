// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the status bar says while the pointer rests on a tonewheel's column of the screen graph:
// the values of that tonewheel's row that the graph plots, readable without a click (and so
// without changing the selection or, with EDIT on, a level).
#include <QString>

#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"

namespace ws {

// The tonewheel (1 to 91) whose column holds x pixel in a graph laid out by geometry: the one
// XToTonewheel names, as a click there would select. 0 left of the first and right of the last
// column, and before the first drawing.
int TonewheelUnderPointer(const GraphGeometry& geometry, int x);

// "TG 46  A4  Factory 12.5 mV  Ref 11 mV  Level 10.2 mV  Scaled 11.2 mV  Distort 1.3 %": the
// tonewheel's number, its Note cell and its Factory, Ref, Level, Scaled (the graph's measured
// curve) and Distort cells as the table holds them, each named by its column's header; a cell
// the table lacks (a shorter loaded table) or leaves empty shows "-" without a unit.
QString GraphHoverText(const LevelCells& table, int tonewheel);

}  // namespace ws
