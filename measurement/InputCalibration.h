// SPDX-License-Identifier: GPL-3.0-or-later
// Calibration of the level reading against a steady sine of known amplitude: from the blocks a
// 2 s measurement read, the "Fine Calib." value (and "Input Gain" where Fine Calib. alone cannot
// reach it) that makes the reading equal the known level. A plain calculation, no device.
#pragma once
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "measurement/MeasurementState.h"

namespace ws {

// The reading in mV (peak to peak, as the meter shows) of a peak level 0 to 32768 (the
// library's channelLevel) under "Fine Calib." fineCal.
inline double LevelMilliVolts(double level, double fineCal) { return level / 200.0 * (75.0 + fineCal) / 100.0; }

// How long a calibration measures, and the blocks of the newest 4096 samples it reads meanwhile,
// one per acquisition tick.
inline constexpr double kCalibrationSeconds = 2.0;
using CalibrationBlock = std::array<std::int16_t, kSampleCount>;

struct KnownLevel {
    enum class Unit { PeakToPeak, Rms };
    double milliVolts = 0.0;
    Unit unit = Unit::PeakToPeak;
    double peakToPeak() const;
    // "100.0 mV pp", "35.4 mV RMS"
    QString text() const;
};

// The known level as typed: a number of mV from 0.1 to 1000, optionally followed by "mV" and
// "pp" or "rms", which then stand for unit. None, with why in refusal, for anything else.
std::optional<KnownLevel> ReadKnownLevel(const QString& text, KnownLevel::Unit unit, QString& refusal);

struct CalibrationSliders {
    double inputGain = 100.0;  // "Input Gain", 0.000001 to 125
    double fineCal = 10.0;     // "Fine Calib.", -25 to 25
};

struct CalibrationOutcome {
    std::optional<CalibrationSliders> sliders;  // the values to set; none when refused
    QString refusal;                            // why not, for the user; empty when sliders are set
    double frequency = 0.0;                     // Hz, of the sine measured
};

// blocks: the newest 4096 samples at each tick of the measurement, recorded with the sliders at
// current. Refuses a missing signal, one clipped at the sound card (before Input Gain), one that
// is not one steady sine (another tone, harmonics or mains hum above 1 % of it, a level moving by
// more than 1 %), one out of range, a known level that is not a positive number, and a level no
// slider setting shows.
CalibrationOutcome CalibrateInput(std::span<const CalibrationBlock> blocks, const KnownLevel& known, const CalibrationSliders& current);

// One device's calibration as it is kept: what it was measured against and when, and the slider
// values it gave.
struct InputCalibration {
    QString device;  // as the device menu names it, without "&"
    CalibrationSliders sliders;
    KnownLevel against;
    QDate date;
};

// "calibrated 17 Dec 2026 against 100.0 mV pp", as printouts and reports name it.
QString CalibrationText(const InputCalibration& calibration);

}  // namespace ws
