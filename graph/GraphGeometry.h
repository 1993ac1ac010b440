// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the level graph lies in its drawing area, and the mappings between pixels, tonewheels
// and levels. Owned by the main window (one record for the screen and the printer alike) and
// overwritten by every DrawGraph call; pointer events map through the last drawing's layout.

namespace ws {

struct GraphGeometry {
    double ColPitch = 0.0;   // pixels from one tonewheel to the next
    double RowPitch = 0.0;   // pixels of 1 mV on the grid
    double RowTenth = 0.0;   // pixels of 0.1 mV
    int OriginX = 0;         // x of tonewheel position 0, left end of the horizontal grid lines
    int AxisY = 0;           // y of level 0, the x axis
    int PlotTop = 0;         // y where the vertical grid lines end
    int PlotRight = 0;       // x of the right end of the horizontal grid lines
    int LabelFontSize = 0;   // points, grid numbers
    int TitleFontSize = 0;   // points, axis titles

    // x pixel of tonewheel n.
    int TonewheelToX(int n) const;
    // The tonewheel nearest to x pixel, at least 1; no upper bound (callers limit it).
    int XToTonewheel(int x) const;
    // The level in mV at y pixel, in steps of 0.1, never below 0.
    double YToLevel(int y) const;
};

inline constexpr int kScreenScheme = 0;
inline constexpr int kPrintScheme = 1;

// The layout of a graph drawn into the Width x Height rectangle at (X, Y) in the given scheme.
GraphGeometry ComputeGraphGeometry(int X, int Y, int Width, int Height, int Scheme);

}  // namespace ws
