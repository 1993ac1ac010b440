// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording of the sine of known level, measured for the calibration as the program measures
// its input: 2 s of the recording's blocks through the recording engine at the given Input Gain.
#include <QString>
#include <optional>
#include <vector>

#include "measurement/InputCalibration.h"

namespace ws {

// The blocks of the newest 4096 samples at each 60 ms tick of 2 s, from 0.5 s into channel (0 =
// the first) of path, recorded with inputGain. Nothing, with a message in error, when the
// recording cannot be read.
std::optional<std::vector<CalibrationBlock>> CalibrationBlocks(const QString& path, int channel, double inputGain, QString& error);

}  // namespace ws
