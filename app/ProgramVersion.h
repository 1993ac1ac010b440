#pragma once
#include <QString>

#include "common/NumberFormat.h"

namespace ws {

inline constexpr double kProgramVersion = 0.96;

// "Tevo Wheelsight Version 0.96": the main window's caption once start-up has begun.
inline QString programCaption() {
    return QStringLiteral("Tevo Wheelsight Version ") + FormatFloat(u"#0.##", kProgramVersion);
}

}  // namespace ws
