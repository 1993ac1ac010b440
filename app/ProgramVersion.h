// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include "common/NumberFormat.h"

namespace ws {

inline constexpr double kProgramVersion = 0.96;

// "0.96": the version as --version, the caption and the About dialog show it.
inline QString programVersion() { return FormatFloat(u"#0.##", kProgramVersion); }

// "Tevo Wheelsight Version 0.96": the main window's caption once start-up has begun.
inline QString programCaption() { return QStringLiteral("Tevo Wheelsight Version ") + programVersion(); }

}  // namespace ws
