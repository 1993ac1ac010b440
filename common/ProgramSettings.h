// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The values both windows keep from one run to the next, under QSettings("Lindqvark",
// "Wheelsight") (the registry key HKEY_CURRENT_USER\Software\Lindqvark\Wheelsight on Windows).
// Read at start-up and written whole by the measuring session, the one place that names the key.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

namespace ws {

inline constexpr char kSettingsOrganization[] = "Lindqvark";
inline constexpr char kSettingsApplication[] = "Wheelsight";

// A window's frame position and client height, pixels, where the settings hold them.
struct WindowPlace {
    std::optional<int> top;
    std::optional<int> left;
    std::optional<int> height;
};

struct ProgramSettings {
    int MainFormTop = 50;        // window frame position, pixels
    int MainFormLeft = 50;
    int MainFormHeight = 0;      // written at exit, never read back
    double InputCal = 100.0;     // SliderLevel, "Input Gain" in per cent
    double InputFine = 10.0;     // SliderFineCal, "Fine Calib." in per cent
    int AudioInputIdx = 0;       // remembered input device; negative: none
    QString AudioInputName;      // its name as in the menu, without "&"
    QString LastTableUsed = QStringLiteral("(none)");  // LastTableName
    WindowPlace TableForm;       // TableFormTop, TableFormLeft, TableFormHeight
    QStringList RecentTables;    // newest first
    QString LastFolderUsed;      // of the last file chosen in a dialog
    // Cents either side of the generator's pitch within which a tone counts as a tonewheel.
    double RecognitionWindow = 25.0;
};

// Keeps where the windows are now: the main window's frame (main's top, left and height) and the
// table window's place, when there is a table window. Where the window system does not say where
// windows are (positionsKnown false), the tops and lefts read at start-up stay: what Qt reports
// there is no place on any screen.
void KeepWindowPlaces(ProgramSettings& values, const WindowPlace& main, const std::optional<WindowPlace>& table,
                      bool positionsKnown);

// The program's settings store.
std::unique_ptr<QSettings> OpenProgramSettings();

// Reads every value that is present and of its type (a whole number, a finite number, a text);
// any other value, and a missing one, leaves the field as it was. A LastTableUsed that names no
// existing file becomes "(none)".
void readProgramSettings(QSettings& store, ProgramSettings& values);

// Writes every value, in the order MainFormTop, MainFormLeft, MainFormHeight, AudioInputIdx,
// InputCal, InputFine, LastTableUsed, AudioInputName, then the table window's, RecentTables,
// LastFolderUsed and RecognitionWindow; the doubles as doubles. False when the store could not
// be written (its file is read-only, or a folder stands in its place).
bool writeProgramSettings(QSettings& store, const ProgramSettings& values);

}  // namespace ws
