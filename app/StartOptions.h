#pragma once
// What the command line chose: the extra input devices beside the recording devices.
#include <QString>
#include <QStringList>
#include <optional>

namespace ws {

struct StartOptions {
    bool demo = false;   // add the simulated tonewheel generator device
    QString replayFile;  // add a device that plays this recording in real time, looping; empty: none
};

// Reads --demo, --replay FILE and --help; nothing else is accepted. Returns the options, or
// nothing when the program should end at once (help shown, or an error printed) with exitCode.
std::optional<StartOptions> parseStartOptions(const QStringList& arguments, int& exitCode);

}  // namespace ws
