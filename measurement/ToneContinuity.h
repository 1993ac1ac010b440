// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a tick's block holds one tone from its oldest sample to its newest. The level comes
// from the newest 20 ms, the recognised tonewheel from the spectrum of the whole block, which
// weighs its middle most: when the tone changes late in the block (a selector switch turned, a
// source that delivers a burst at once) the level is already the new tone's while the spectrum
// still names the old one.
#include <array>
#include <cstdint>

#include "measurement/MeasurementState.h"

namespace ws {

// True when every part of samples, taken back from the newest in lengths of at least the level's
// 20 ms and one period of frequency (Hz), peaks within a tenth of the newest part's peak, allowing
// the noise of an empty input. A tonewheel's tone keeps its level; another tone has its own.
bool HoldsOneTone(const std::array<std::int16_t, kSampleCount>& samples, double frequency);

}  // namespace ws
