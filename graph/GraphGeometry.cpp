// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphGeometry.h"

#include <cmath>

#include "common/Arithmetic.h"

namespace ws {
namespace {

// Round for pixel arithmetic on values that may be far out of range (an absurd pitch after a
// degenerate drawing area): keeps the conversion to int defined.
int RoundClamped(double value) {
    constexpr double kLimit = 1.0e9;
    if (!(value > -kLimit)) return static_cast<int>(-kLimit);
    if (value > kLimit) return static_cast<int>(kLimit);
    return Round(value);
}

}  // namespace

GraphGeometry ComputeGraphGeometry(int X, int Y, int Width, int Height, int Scheme) {
    GraphGeometry g;
    const int plotWidth = Width - Div(Width, 30) - Div(Width, 45);
    const int plotHeight = Height - Div(Height, 40) - Div(Height, 15);
    g.ColPitch = plotWidth / 91.0;
    g.RowPitch = plotHeight / 26.0;
    g.RowTenth = g.RowPitch / 10.0;
    g.AxisY = Y + Height - Div(Height, 15);
    g.PlotTop = g.AxisY - plotHeight;
    g.OriginX = X + Div(Width, 30);
    g.PlotRight = g.OriginX + plotWidth;
    if (Scheme == kScreenScheme) {
        g.LabelFontSize = Round(Height / 40.0);
        g.TitleFontSize = Round(Height / 28.0);
    } else {
        g.LabelFontSize = 8;
        g.TitleFontSize = 10;
    }
    return g;
}

int GraphGeometry::TonewheelToX(int n) const { return RoundClamped(n * ColPitch + OriginX); }

int GraphGeometry::XToTonewheel(int x) const {
    // Before the first drawing there is no layout: everything maps to the first tonewheel.
    if (!(ColPitch > 0.0)) return 1;
    const int n = RoundClamped((x - OriginX - 2) / ColPitch);
    return n < 1 ? 1 : n;
}

double GraphGeometry::YToLevel(int y) const {
    if (!(RowTenth > 0.0)) return 0.0;
    const int tenths = RoundClamped((AxisY - y) / RowTenth);
    return tenths < 0 ? 0.0 : tenths / 10.0;
}

}  // namespace ws
