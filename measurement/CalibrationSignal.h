// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a calibration signal holds besides its sine: the lines of its spectrum other than the
// strongest, sorted into harmonics, mains hum and other tones, and how much the sine's level
// moved from block to block. A calibration is only as good as the one steady sine it assumes.
#include <span>

#include "measurement/InputCalibration.h"

namespace ws {

struct SignalContent {
    double frequency = 0.0;         // Hz, of the strongest line
    double harmonicsPercent = 0.0;  // the harmonics 2 to 10 together (THD), in per cent of the sine
    double humPercent = 0.0;        // lines of the 50 Hz and 60 Hz families up to 300 Hz together
    double otherPercent = 0.0;      // the strongest other line
    double otherFrequency = 0.0;    // Hz, of that line
    double levelMovePercent = 0.0;  // the sine's level from block to block, highest against lowest
};

// Seen through a 4-term Blackman-Harris window, every block on its own; the worst block's lines
// count. Lines within 5 bins (54 Hz) of the sine cannot be told apart from it.
SignalContent AnalyseCalibrationSignal(std::span<const CalibrationBlock> blocks);

}  // namespace ws
