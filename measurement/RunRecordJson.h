#pragma once
// A run's record as JSON, so that the run survives in the recovery file: every valid tick's
// frequency and leakage of each tonewheel, and whether it clipped.
#include <QJsonObject>
#include <optional>

#include "measurement/RunRecord.h"

namespace ws {

// {"tonewheels": [{"number": 3, "frequencies": "...", "leakages": "...", "clipped": false}, ...]},
// only the tonewheels with a valid tick or a clip. The lists are the Base64 text of the numbers'
// bytes (little-endian doubles and floats), so they read back exactly.
QJsonObject RunRecordToJson(const RunRecord& record);

// The record written by RunRecordToJson; nothing when the object is not one (a tonewheel number
// outside 1 to 91, lists of different lengths or that are no Base64 text of whole numbers).
std::optional<RunRecord> RunRecordFromJson(const QJsonObject& object);

}  // namespace ws
