// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window's views and the controls beside them go for a client area of any size:
// the level graph, the scope and the spectrum take what the window has beyond (or, down to the
// smallest window, below) its designed size; the meters, switches, sliders and the legend keep
// their designed sizes and move with the edges they stand at. Pure geometry, tested without a
// window.
#include <QRect>
#include <QSize>

namespace ws {

// Rectangles in the coordinates the controls are placed in: the panels and the deviation meter
// in the client area, the rest in their panels.
struct MainWindowLayout {
    QRect AbPanel1;       // graph panel
    QRect DrawingBox;     // in AbPanel1
    int legendLeft = 0;   // in AbPanel1: the legend labels, EDIT and Rec Shift stand here
    QRect AbRockerSwitchEdit;
    QRect SliderScale;
    QRect AbPanel2;       // scope panel
    QRect PaintBoxScope;  // in AbPanel2
    QRect AbHMeterDeviation;
    QRect AbPanel3;       // spectrum panel
    QRect PaintBoxFFT;    // in AbPanel3
    QRect LogFFTswitch;   // in AbPanel3
};

// The least client area (without the menu and status bars) that holds every control as designed:
// the bottom row ends 633 pixels down.
inline constexpr QSize kDesignedViewsArea{1106, 633};
// How much narrower than designed the window may become: the graph and the spectrum give up
// these pixels, and nothing else is cut; the height is never less than designed (the instruments
// left of the views stand one under the other over its whole height).
inline constexpr int kMostNarrowing = 240;

// The layout for an area of size (the client area without menu and status bar), designed the
// area in which every control has its designed size and place (at least kDesignedViewsArea; more
// where the status bar is lower than designed, as the designed window's client area holds both).
// Sizes below the smallest are laid out as the smallest.
MainWindowLayout LayOutMainWindow(QSize size, QSize designed = kDesignedViewsArea);

}  // namespace ws
