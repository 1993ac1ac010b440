// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where windows go on the screens: stored positions kept reachable, stored heights kept on the
// screen, and the first place of a window beside another. Pure geometry on frame rectangles in
// global pixels, so that it is tested without a window system.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ws {

// The height allowed for a window manager's title bar, in pixels. A frame whose size is not
// known yet is taken to be the window's rectangle grown by this at the top.
inline constexpr int kTitleBarHeight = 24;

// The top-left corner for frame so that its title bar (the frame's top kTitleBarHeight rows)
// can be grabbed on one of screens: frame's own corner when at least 100 pixels of the title
// bar's width (or all of it, for a narrower frame) and half its height lie on a screen, else a
// corner that puts the frame on the screen nearest to its title bar, inside it as far as it
// fits. With no screens, frame's own corner.
QPoint TitleBarOnScreen(const QRect& frame, const QList<QRect>& screens);

// height, or less so that a frame of that height with its title bar fits screen's height.
int HeightOnScreen(int height, const QRect& screen);

// The top-left corner for a frame of size on screen, first shown beside the frame beside:
// right of it, else below it, else left of it, whichever lies wholly on screen first. When none
// does, the place on screen that covers the fewest of instruments (then the least of their area,
// then the one nearest to the right of beside).
QPoint PlaceBeside(const QRect& beside, const QSize& size, const QRect& screen, const QList<QRect>& instruments);

// Frames of the main window and the table window at the first start.
struct FirstPlaces {
    QRect main;
    QRect table;
};

// Where the two windows go at the first start on screen, as frames. Where the main window's frame
// main (designed place and size) and the table's frame of size table lie beside one another on
// the screen, they stay so, the table placed by PlaceBeside. Else, where both fit side by side at
// their sizes, the main window moves left just as far as needed. Else the main window goes to the
// screen's top-left corner, as narrow as needed down to mainMinimumWidth, and the table beside it
// at its right, as wide as it can be up to its own width and at least tableMinimumWidth, over
// the screen's height: both whole on the screen and neither covering the other. Where even that
// does not fit, the main window stays and the table goes where PlaceBeside puts it.
FirstPlaces ArrangeFirstStart(const QRect& screen, const QRect& main, int mainMinimumWidth, QSize table, int tableMinimumWidth,
                              const QList<QRect>& instruments);

// The width of the main window's frame main at a later start, when the table window's frame
// table lies where the user left it: main's own width, or, where the main window at its designed
// width would reach over a table lying to its right (as the first start arranged them on a small
// screen), just as narrow as ends it where the table begins, not below mainMinimumWidth.
int MainWidthBesideTable(const QRect& main, int mainMinimumWidth, const QRect& table);

// The areas of the screens now attached that windows may use (without panels and docks).
QList<QRect> AvailableScreenAreas();

// Whether the window system tells a program where its windows are: X11 and Windows do; a
// Wayland compositor neither places a window where it is asked nor says where it put it.
bool WindowPositionsKnown();

}  // namespace ws
