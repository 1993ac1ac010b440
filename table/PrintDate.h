// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The moment of printing as the printouts write it: the user's locale (not the program's number
// format), short date and long time; and the line under it that names what shaped the numbers.
#include <QDateTime>
#include <QString>

namespace ws {

struct PrintDate {
    QString date;
    QString time;
    // Printed on its own line under the date when not empty: FormatConditionsLine's text.
    QString conditions;
};

PrintDate FormatPrintDate(const QDateTime& moment);

// What a printed table or graph was measured and kept under.
struct MeasuringConditions {
    QString tableFile;        // full path of the table file, or "(none)"
    double inputGain = 0.0;   // "Input Gain"
    double fineCal = 0.0;     // "Fine Calib."
    double recShift = 0.0;    // "Rec Shift", per cent
    QString calibration = {};  // "calibrated 17 Dec 2026 against 100.0 mV pp", or empty
    // What the rows were measured with (MeasuredConditionsText); when not empty it stands in
    // place of the sliders and calibration, which then tell nothing of the rows.
    QString measured = {};
};

// "Table: Vireo_Analyzer_data.vra  Input Gain: 100  Fine Calib.: 10  Rec Shift: 0 %": the table
// file by its name without the folder; the calibration after it, when there is one. With
// measured: "Table: B3.vra  Rec Shift: 0 %  " followed by it.
QString FormatConditionsLine(const MeasuringConditions& conditions);

}  // namespace ws
