// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace ws {

// "0.96": the program's one version, as CMake's project() names it; --version, the caption, the
// About dialog and the printouts show it.
inline QString programVersion() { return QStringLiteral(WHEELSIGHT_VERSION); }

}  // namespace ws
