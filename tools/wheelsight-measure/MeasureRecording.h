#pragma once
// Measures a recording with the program's own acquisition tick, as if it were played into the
// probe input: the recording is stepped 60 ms per tick without waiting for real time.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace ws {

struct MeasureOptions {
    QString recording;   // WAV, FLAC, ...: 44100 samples per second, channels mixed to mono
    QString output;      // the table file (.vra) to write
    QString startTable;  // a table file to start from; empty: the default table
    QString exportFile;  // the Scaled column export to write; empty: none
    double gain = 100.0; // "Input Gain", 0.000001 to 125
    double fine = 10.0;  // "Fine Calib.", -25 to 25
    double shift = 0.0;  // "Rec Shift", per cent, -50 to 50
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
    std::vector<MeasuredRow> rows;
    QString notice = {};  // what the user should know of a successful run (samples that are not numbers)
};

inline constexpr double kSecondsPerTick = 0.06;

// Runs the ticks and writes the table (and the export). The recording, both outputs and the start
// table are checked before the first tick: a failure there writes nothing. progress, when given,
// is told after each tick how many of how many ticks are done.
MeasureResult MeasureRecording(const MeasureOptions& options, const std::function<void(std::int64_t, std::int64_t)>& progress);

}  // namespace ws
