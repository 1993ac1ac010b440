// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace ws {

// "0.96": the version as --version, the caption and the About dialog show it, as CMake's
// project() names it.
inline QString programVersion() { return QStringLiteral(WHEELSIGHT_VERSION); }

// "Tevo Wheelsight Version 0.96": the main window's caption once start-up has begun.
inline QString programCaption() { return QStringLiteral("Tevo Wheelsight Version ") + programVersion(); }

}  // namespace ws
