// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "common/ProgramVersion.h"

namespace ws {

// "Tevo Wheelsight Version 0.96": the main window's caption once start-up has begun.
inline QString programCaption() { return QStringLiteral("Tevo Wheelsight Version ") + programVersion(); }

}  // namespace ws
