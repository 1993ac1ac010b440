// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the rows of a run were measured with, as printouts and reports state it: the conditions
// the run record kept for each tonewheel, not the sliders as they stand when printing.
#include <QString>

#include "measurement/RunRecord.h"

namespace ws {

// "Measured with pulse, Input Gain 100, Fine Calib. 10, calibrated 17 Dec 2026 against 100.0 mV
// pp" when every measured tonewheel shares its conditions; "Rows measured under different
// conditions: 1-45 with ...; 46 with ..." when they do not, groups in the order of their first
// tonewheel. Empty when no tonewheel has kept its conditions.
QString MeasuredConditionsText(const RunRecord& record);

}  // namespace ws
