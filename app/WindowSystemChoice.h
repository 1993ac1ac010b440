// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which window system the program runs on. The two windows are placed beside each other and
// their places are kept from run to run; a Wayland compositor lets no program place or even learn
// where its windows are. So on a Wayland desktop that also runs XWayland (DISPLAY set), the
// program runs as an X11 program, where it can. A user's own choice (QT_QPA_PLATFORM, or
// -platform on the command line, "-platform wayland" included) always wins.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace ws {

// The Qt platform to ask for before the application is made ("xcb"), or empty to leave Qt its
// own choice. arguments: the command line, arguments[0] the program.
QByteArray PreferredPlatform(const QStringList& arguments, const QProcessEnvironment& environment);

}  // namespace ws
