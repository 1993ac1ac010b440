// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run's record as JSON, so that the run survives in the recovery file: the frequencies each
// tonewheel's valid ticks measured (FrequencyTally: their first readings exactly, then bins),
// whether it clipped, and the analysis of its longest steady stretch. A stretch still being
// collected is not kept.
#include <QJsonObject>
#include <optional>

#include "measurement/RunRecord.h"

namespace ws {

// {"tonewheels": [{"number": 3, "frequencies": "...", "frequencyBins": "...", "clipped": false,
// "longestStretch": 66150, "sourceRate": 44100, "analysis": {...}}, ...], "sourceRate": 44100}, only
// the tonewheels with a valid tick or a clip. The exact readings are the Base64 text of their bytes
// (little-endian doubles), so they read back exactly; the bins, when there are any, the Base64 text
// of each bin's step from the one before and its count, as variable-length whole numbers. A file of an earlier version, whose
// frequencies hold every reading of its run, reads into bins as the ticks would have.
QJsonObject RunRecordToJson(const RunRecord& record);

// The record written by RunRecordToJson; nothing when the object is not one (a tonewheel number
// outside 1 to 91, a list that is no Base64 text of whole numbers, a reading below 1 Hz, bins out
// of order or empty, an analysis with fields missing).
std::optional<RunRecord> RunRecordFromJson(const QJsonObject& object);

}  // namespace ws
