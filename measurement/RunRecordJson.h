// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run's record as JSON, so that the run survives in the recovery file: every valid tick's
// frequency of each tonewheel, whether it clipped, and the analysis of its longest steady
// stretch. A stretch still being collected is not kept.
#include <QJsonObject>
#include <optional>

#include "measurement/RunRecord.h"

namespace ws {

// {"tonewheels": [{"number": 3, "frequencies": "...", "clipped": false, "longestStretch": 66150,
// "sourceRate": 44100, "analysis": {...}}, ...], "sourceRate": 44100}, only the tonewheels with a valid tick or a clip. The frequencies are
// the Base64 text of their bytes (little-endian doubles), so they read back exactly.
QJsonObject RunRecordToJson(const RunRecord& record);

// The record written by RunRecordToJson; nothing when the object is not one (a tonewheel number
// outside 1 to 91, a list that is no Base64 text of whole numbers, an analysis with fields missing).
std::optional<RunRecord> RunRecordFromJson(const QJsonObject& object);

}  // namespace ws
