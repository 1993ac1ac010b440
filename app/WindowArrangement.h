// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the main window and the table window go on the screen at start-up: the pure geometry of
// common/WindowPlacement applied to the two windows' frames, as the window system reports them.
#include <QList>
#include <QPoint>
#include <QRect>
#include <functional>

class QWidget;

namespace ws {

// A window's frame; one whose size the window manager has not told yet is taken as the window
// with a title bar and thin borders.
QRect FramedWindow(const QWidget& window);

// Runs arrange once an X11 window manager has framed both windows (the margins of their frames
// are known, and with them where a move or a resize puts a frame), or after two seconds under
// one that frames none; at once on a window system that places windows itself or frames them
// as they are shown. Placed before, a window on X11 lands by its client area, and its title bar
// goes off the top of the screen.
void WhenFramed(QWidget& main, QWidget& table, std::function<void()> arrange);

// Where the table window goes beside or below the main window, covering the fewest instruments.
QPoint TablePlaceBeside(const QWidget& main, const QWidget& table, const QList<QRect>& instruments);

// The first start, once both windows are shown: the designed places with the table beside or
// below the main window where there is room on its screen; on a smaller screen the main window
// at the top left, narrowed, and the table beside it (ArrangeFirstStart).
void ArrangeAtFirstStart(QWidget& main, QWidget& table, const QList<QRect>& instruments);

// A later start, once both windows are shown: narrows the main window where its designed width
// would reach over the table window left at its right (MainWidthBesideTable), and the table
// window where its frame reaches past its screen's right edge; puts the main window's frame
// where it was moved before it was shown.
void KeepBesideTable(QWidget& main, QWidget& table);

}  // namespace ws
