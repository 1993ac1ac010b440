// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the samples a tick's level comes from hold the tone its spectrum recognised. The level
// is the peak of the newest 20 ms; the spectrum of the whole block weighs its middle most: when the
// tone changes in the block's newer half (a selector switch turned, a source that delivers a burst
// at once) the level is already the new tone's while the spectrum still names the old one. A
// change in its older half leaves the spectrum to the new tone too.
#include <array>
#include <cstdint>

#include "measurement/MeasurementState.h"

namespace ws {

// True when the newest part of samples and the part that ends at the block's middle, each at least
// the level's 20 ms and one period of frequency (Hz) long, peak within 15 % of each other (plus the
// noise of an empty input). A tonewheel's tone keeps its level, but for the slow beat of a strong
// leak; another tone has its own. (A tone that gets quieter is caught already: the level must
// agree with the peak of the whole block.)
bool HoldsOneTone(const std::array<std::int16_t, kSampleCount>& samples, double frequency);

}  // namespace ws
