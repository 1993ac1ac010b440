// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Measures a recording with the program's own acquisition tick, as if it were played into the
// probe input: the recording is stepped 60 ms per tick without waiting for real time.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "measurement/InputCalibration.h"
#include "measurement/TonewheelRecognition.h"
#include "report/GeneratorReport.h"

namespace ws {

struct MeasureOptions {
    QString recording;   // WAV, FLAC, ...: a regular file, 8000 to 384000 samples per second
    int channel = 0;     // the recording's channel to measure, 1 = the first; 0: not chosen,
                         // which only a recording of one channel allows
    QString output;      // the table file (.vra) to write
    QString startTable;  // a table file to start from; empty: the default table
    QString exportFile;  // the Scaled column export to write; empty: none
    QString report;      // the generator report to write, .csv or .pdf; empty: none
    ReportLimits limits; // of the report's flags
    ReportDetails details; // the report's header
    double gain = 100.0; // "Input Gain", 0.000001 to 125
    double fine = 10.0;  // "Fine Calib.", -25 to 25
    double shift = 0.0;  // "Rec Shift", per cent, -50 to 50
    double window = kDefaultRecognitionWindow;  // cents about the generator's pitch that a tonewheel lies within
    // A recording of a steady sine of known level on the same input: when given, gain and fine
    // are calibrated against it before the run (from the values above).
    QString calibrationRecording;
    KnownLevel calibrationLevel;
};

// One row of the table that received a measurement, with its texts as the table holds them.
struct MeasuredRow {
    int tonewheel;
    QString note;
    QString level;    // mV
    QString distort;  // per cent
};

struct MeasureResult {
    QString error;  // empty on success
    std::vector<MeasuredRow> rows;  // written into the table, by tonewheel
    std::vector<int> notWritten;    // measured, but the table has no such row
    QString notice = {};             // what the user should know of a successful run (samples that are not numbers)
    QStringList remarks = {};        // for the summary: the calibration, the recording was converted, is truncated or its header damaged
};

inline constexpr double kSecondsPerTick = 0.06;

// Runs the ticks and writes the table (and the export and the report). The recording, the outputs
// and the start table are checked before the first tick: a failure there writes nothing. A run that
// writes no tonewheel into the table fails and writes nothing; the outputs are written all or
// none. progress, when given, is told after each tick how many of how many ticks are done.
MeasureResult MeasureRecording(const MeasureOptions& options, const std::function<void(std::int64_t, std::int64_t)>& progress);

// The tonewheels 1 to 91 that are not among measured, as ranges: "1-4, 7, 88-91".
QString NotMeasuredRanges(const std::vector<MeasuredRow>& measured);

}  // namespace ws
