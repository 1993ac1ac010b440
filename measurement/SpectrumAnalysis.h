// SPDX-License-Identifier: GPL-3.0-or-later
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

// The last bin the view displays (bins 1 to 682).
inline constexpr int kLastDisplayedBin = 682;

// The pixel geometry of the view for one size and axis: the same from tick to tick.
struct SpectrumAxes {
    SpectrumAxes(int width, int height, bool logAxis);
    // x of a marker at a fractional bin position.
    int markerX(double position) const;

    int W, H;
    bool log;  // octave axis, else kHz axis
    double pixelsPerDecade;
    double pixelsPerTwentyDecibels;
    std::array<int, kLastDisplayedBin + 1> binX{};  // x of each displayed bin on the trace
};

// The still parts of the view: background, bottom band, level and frequency grid with their
// labels, and the title.
void DrawSpectrumBackground(Canvas& canvas, const SpectrumAxes& axes);

// The analysis of AnalyzeSpectrum, drawing only what moves (trace and markers) over a canvas that
// already shows DrawSpectrumBackground of the same axes.
void AnalyzeSpectrumOnBackground(Canvas& canvas, const SpectrumAxes& axes, MeasurementState& state, bool stable,
                                 int colorRow);

// Draws the whole spectrum view into a width x height canvas and updates MeasuredFrequency,
// HarmonicPercent, PreviousTonewheel, DetectedTonewheel and LevelValid of state from
// state.SpectrumData. width and height are those of SpectrumBitmap (483 x 238 as designed); the
// width also bounds the harmonic search. stable: SignalStable. colorRow: row of HarmonicColors,
// 0 or 1. logAxis: octave axis (LogFFTswitch checked) or linear kHz axis.
void AnalyzeSpectrum(Canvas& canvas, int width, int height, MeasurementState& state, bool stable,
                     int colorRow, bool logAxis);

// The spectrum view's width as designed (SpectrumBitmap, 483 x 238).
inline constexpr int kDesignedSpectrumWidth = 483;

// Whether the harmonic search of a view width pixels wide reaches harmonic order (2 to 8) of a
// fundamental whose strongest bin is peakBin: its window ends within the view and the trace.
bool HarmonicIsSearched(int peakBin, int order, int width);

// Tonewheel 1 to 91 whose nominal frequency lies nearest to frequency (Hz); 0 when every one
// is 1000 Hz or farther away. Ties go to the lower number.
int FindTonewheel(double frequency);

// The text of LogFFTswitch for its checked state: "LOG" or "LIN".
QString LogFFTswitchText(bool checked);

}  // namespace ws
