#pragma once
// Turns the spectrum of one tick into the measurement (peak frequency, harmonics, recognised
// tonewheel, validity) and draws the spectrum view.
#include <QString>
#include <array>
#include <cmath>

#include "common/Canvas.h"
#include "common/Rgb.h"
#include "measurement/MeasurementState.h"

namespace ws {

// Added to every displayed magnitude so the logarithm is defined: 10^(-88/20.3), the floor of
// the spectrum (about -80 dB in the view).
inline const double kDisplayFloor = std::pow(10.0, -88.0 / 20.3);

// Marker label colours by order (0 the fundamental, always drawn silver; n harmonic n + 1).
extern const std::array<std::array<Rgb, 10>, 2> HarmonicColors;

// Draws the whole spectrum view into a width x height canvas and updates MeasuredFrequency,
// HarmonicPercent, PreviousTonewheel, DetectedTonewheel and LevelValid of state from
// state.SpectrumData. width and height are those of SpectrumBitmap (483 x 238 as designed); the
// width also bounds the harmonic search. stable: SignalStable. colorRow: row of HarmonicColors,
// 0 or 1. logAxis: octave axis (LogFFTswitch checked) or linear kHz axis.
void AnalyzeSpectrum(Canvas& canvas, int width, int height, MeasurementState& state, bool stable,
                     int colorRow, bool logAxis);

// Tonewheel 1 to 91 whose nominal frequency lies nearest to frequency (Hz); 0 when every one
// is 1000 Hz or farther away. Ties go to the lower number.
int FindTonewheel(double frequency);

// The text of LogFFTswitch for its checked state: "LOG" or "LIN".
QString LogFFTswitchText(bool checked);

}  // namespace ws
