// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the command line chose: the extra input devices beside the recording devices, and a
// table file to open.
#include <QString>
#include <QStringList>
#include <optional>

namespace ws {

struct StartOptions {
    bool demo = false;   // add the simulated tonewheel generator device
    QStringList replayFiles;  // add devices that play these recordings in real time, looping
    QString tableFile;   // open this table file at start-up, as Open Table does; empty: none
};

// Reads --demo, --replay FILE, --help, --version and one table file (arguments[0] is the
// program), and lets Qt's standard options (-platform, -style, ...) pass for QApplication; nothing
// else is accepted. Returns the options, or nothing when the program should end at once with
// exitCode after printing message: the help or the version (exit code 0, for standard output) or an error
// followed by the help (exit code 2, for standard error).
std::optional<StartOptions> parseStartOptions(const QStringList& arguments, int& exitCode, QString& message);

}  // namespace ws
