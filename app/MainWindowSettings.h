// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's values kept from one run to the next, under QSettings("Lindqvark",
// "Wheelsight") (the registry key HKEY_CURRENT_USER\Software\Lindqvark\Wheelsight on Windows).
// The table window keeps its own values under the same key.
#include <QString>

class QSettings;

namespace ws {

inline constexpr char kSettingsOrganization[] = "Lindqvark";
inline constexpr char kSettingsApplication[] = "Wheelsight";

struct MainWindowSettings {
    int MainFormTop = 50;        // window frame position, pixels
    int MainFormLeft = 50;
    int MainFormHeight = 0;      // written at exit, never read back
    double InputCal = 100.0;     // SliderLevel, "Input Gain" in per cent
    double InputFine = 10.0;     // SliderFineCal, "Fine Calib." in per cent
    int AudioInputIdx = 0;       // remembered input device; negative: none
    QString AudioInputName;      // its name as in the menu, without "&"
    QString LastTableUsed = QStringLiteral("(none)");  // LastTableName
};

// Reads every value that is present and of its type (a whole number, a finite number, a text);
// any other value, and a missing one, leaves the field as it was. A LastTableUsed that names no
// existing file becomes "(none)".
void readMainWindowSettings(QSettings& store, MainWindowSettings& values);

// Writes every value, in the order MainFormTop, MainFormLeft, MainFormHeight, AudioInputIdx,
// InputCal, InputFine, LastTableUsed, AudioInputName; the doubles as doubles. False when the
// store could not be written (its file is read-only, or a folder stands in its place).
bool writeMainWindowSettings(QSettings& store, const MainWindowSettings& values);

}  // namespace ws
