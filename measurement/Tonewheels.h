// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fixed facts of every tonewheel, compiled in and never changed at run time.
#include <QString>
#include <array>

namespace ws {

inline constexpr int kTonewheelCount = 96;   // entries 1 to 96 of every table
inline constexpr int kMeasuredTonewheels = 91;  // 1 to 91 are recognised, measured and drawn
inline constexpr int kPedalTonewheels = 12;  // 1 to 12: complex tonewheels, graphed at a tenth

// Nominal frequency in Hz, by tonewheel number (index 0 unused).
extern const std::array<double, kTonewheelCount + 1> TonewheelFreq;
// Factory level in mV, the default of the table's "Factory" column.
extern const std::array<double, kTonewheelCount + 1> FactoryLevel;
// Solder strip counted from the leftmost lug (1); 0 for 92 to 96.
extern const std::array<int, kTonewheelCount + 1> SolderStrip;
extern const std::array<const char*, 12> NoteNames;

// "C1" for 1, "A4" for 46, "B8" for 96. Takes 1 to 96.
QString NoteName(int tonewheel);

// 1200 x log2(frequency / nominal frequency of tonewheel), tonewheel 1 to 96.
double CentsFromNominal(double frequency, int tonewheel);

}  // namespace ws
