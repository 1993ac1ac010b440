// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The light colours the windows were designed in. The readouts, lamps and table headers have fixed
// colours chosen against these; a window that took the desktop's colours instead (a dark scheme)
// would set them on backgrounds and beside texts they were never meant for.
#include <QPalette>

namespace ws {

// Window and button faces, white bases, black texts and the header and highlight colours, in
// every colour group. Set on each main window; dialogs keep the desktop's palette.
QPalette designPalette();

}  // namespace ws
