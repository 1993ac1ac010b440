// SPDX-License-Identifier: GPL-3.0-or-later
// The calibrations of the input devices, one per device name, kept in the program's settings
// beside InputCal and InputFine (which hold the values in use, calibrated or not).
#pragma once
#include <QString>
#include <optional>

#include "measurement/InputCalibration.h"

class QSettings;

namespace ws {

// The calibration kept for device, if any; an entry whose values are damaged counts as none.
std::optional<InputCalibration> StoredCalibration(QSettings& store, const QString& device);

// For printouts, reports and the run record: CalibrationText of device's kept calibration while
// the sliders still hold its values; empty otherwise.
QString CalibrationInUse(QSettings& store, const QString& device, const CalibrationSliders& sliders);

// Keeps calibration, in place of the one its device had.
void StoreCalibration(QSettings& store, const InputCalibration& calibration);

}  // namespace ws
