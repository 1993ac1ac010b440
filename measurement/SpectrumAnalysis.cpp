// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/SpectrumAnalysis.h"

#include <cmath>

#include "common/Arithmetic.h"
#include "common/NumberFormat.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

// Rows of the marker colours (two identical schemes); entry 8 is the desktop's grey text colour.
constexpr std::array<Rgb, 10> kMarkerColours = {
    Rgb(136, 8, 16), Rgb(255, 0, 0),   Rgb(255, 128, 0),   Rgb(224, 208, 0),   Rgb(0, 255, 0),
    Rgb(0, 0, 255),  Rgb(255, 0, 255), Rgb(160, 160, 164), Rgb(109, 109, 109), Rgb(128, 128, 128),
};

constexpr int kFirstDisplayedBin = 1;
constexpr int kDisplayedBins = 682;  // the linear axis spreads bins 1 to 682 over the width
constexpr int kOrders = 8;           // fundamental and harmonics 2 to 8

constexpr double kLevelGain = 2.2;       // 2.2 x magnitude = 1 is 0 dB, the top of the view
constexpr double kDecibelRange = 80.0;   // over H - 1 pixels
constexpr double kLogAxisRatio = 2047.0 / 6.0;  // the log axis spans log10 of this, from bin 2
constexpr double kOctaveDivisor = 3.33;
constexpr double kKiloHertzDivisor = 7.35;
constexpr double kInterpolationGain = 1.6;
constexpr double kInterpolationPeakWeight = 1.4;
constexpr double kSmallestReference = 0.01;
constexpr double kSmallestMarkedPercent = 0.4;
constexpr double kLowestValidFrequency = 10.0;  // Hz
constexpr double kIdentificationLimit = 1000.0;  // Hz

constexpr Rgb kBackground(16, 16, 16);
constexpr Rgb kBottomBand(16, 64, 16);
constexpr Rgb kGrid(64, 64, 64);
constexpr Rgb kGridText(128, 128, 128);
constexpr Rgb kTrace(255, 255, 0);

constexpr int kSmallFont = 8;
constexpr int kLargeFont = 10;

struct Order {
    double magnitude = 0.0;
    int bin = 0;
};

constexpr int kTitleX = 4;
constexpr int kTitleY = 1;
constexpr int kLabelGap = 3;  // pixels between a marker label and the title it gives way to

QString spectrumTitle(bool logAxis) { return logAxis ? QStringLiteral("1 Oct/div") : QStringLiteral("1 kHz/div"); }

// Where a marker label meant for (x, y) is written: there, unless its box would cover the title
// (a strong low peak reaches the top left corner), then on the same row just right of the title,
// so both stay readable. The canvas's font is the label's, which is the title's size.
int labelXBesideTitle(Canvas& canvas, bool logAxis, int x, int y, const QString& label) {
    const QString title = spectrumTitle(logAxis);
    const int titleRight = kTitleX + canvas.TextWidth(title);
    const int titleBottom = kTitleY + canvas.TextHeight(title);
    const bool overlaps = x < titleRight && x + canvas.TextWidth(label) > kTitleX && y < titleBottom &&
                          y + canvas.TextHeight(label) > kTitleY;
    return overlaps ? titleRight + kLabelGap : x;
}

}  // namespace

SpectrumAxes::SpectrumAxes(int width, int height, bool logAxis)
    : W(width), H(height), log(logAxis), pixelsPerDecade((width - 1) / std::log10(kLogAxisRatio)),
      pixelsPerTwentyDecibels(20.0 * (height - 1) / kDecibelRange) {
    for (int j = kFirstDisplayedBin; j <= kLastDisplayedBin; ++j)
        binX[static_cast<size_t>(j)] = log && j > 1 ? Trunc(std::log10(j / 2.0) * pixelsPerDecade) : Div(W * j, kDisplayedBins);
}

int SpectrumAxes::markerX(double position) const {
    if (log) return Trunc(std::log10(position / 2.0) * pixelsPerDecade);
    return Div(Round(W * position), kDisplayedBins);
}

void DrawSpectrumBackground(Canvas& canvas, const SpectrumAxes& axes) {
    const int W = axes.W, H = axes.H;
    canvas.font.pointSize = kSmallFont;
    canvas.brush.solid = true;
    canvas.brush.colour = kBackground;
    canvas.FillRect(0, 0, W, H);
    canvas.brush.colour = kBottomBand;
    canvas.FillRect(0, H - Round(H / 16.0), W, H);
    canvas.brush.colour = kBackground;
    canvas.pen.colour = kGrid;
    canvas.pen.width = 1;
    canvas.font.colour = kGridText;

    for (int i = 1; i <= 7; ++i) {
        const int y = H - Round(H * i / 8.0);
        canvas.TextOut(4, y + 2, QString::number(10 * (i - 7)) + QStringLiteral(" dB"));
        canvas.MoveTo(0, y);
        canvas.LineTo(W, y);
    }

    const double spacing = axes.log ? axes.pixelsPerDecade / kOctaveDivisor : W / kKiloHertzDivisor;
    const int x0 = axes.log ? Div(W, 14) : 0;
    for (int k = 0; k <= 7; ++k) {
        const int x = Round(k * spacing) + x0;
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, H);
        canvas.TextOut(x + 3, 1, axes.log ? QStringLiteral("C%1").arg(k + 1) : QStringLiteral("%1kHz").arg(k));
    }

    canvas.font.pointSize = kLargeFont;
    canvas.font.colour = kTrace;
    canvas.TextOut(kTitleX, kTitleY, spectrumTitle(axes.log));
}

const std::array<std::array<Rgb, 10>, 2> HarmonicColors = {kMarkerColours, kMarkerColours};

void AnalyzeSpectrum(Canvas& canvas, int width, int height, MeasurementState& state, bool stable,
                     int colorRow, bool logAxis) {
    const SpectrumAxes axes(width, height, logAxis);
    DrawSpectrumBackground(canvas, axes);
    AnalyzeSpectrumOnBackground(canvas, axes, state, stable, colorRow);
}

void AnalyzeSpectrumOnBackground(Canvas& canvas, const SpectrumAxes& axes, MeasurementState& state, bool stable,
                                 int colorRow) {
    const auto& spectrum = state.SpectrumData;
    const int width = axes.W;
    // Every text stands in an opaque box of the background colour, as over the grid.
    canvas.brush = Canvas::Brush{kBackground, true};
    canvas.pen = Canvas::Pen{kTrace, 1};

    // Trace and peak search over the displayed bins; the trace's y per bin is kept for the
    // markers (index 0 unused).
    std::array<int, kLastDisplayedBin + 1> traceY{};
    double peakMagnitude = 0.0;
    int peakBin = 0;
    for (int j = kFirstDisplayedBin; j <= kLastDisplayedBin; ++j) {
        const double m = spectrum[static_cast<size_t>(j)] + kDisplayFloor;
        if (m > peakMagnitude) {
            peakBin = j;
            peakMagnitude = m;
        }
        const int y = -Round(std::log10(kLevelGain * m) * axes.pixelsPerTwentyDecibels);
        traceY[static_cast<size_t>(j)] = y;
        const int x = axes.binX[static_cast<size_t>(j)];
        if (x > 1)
            canvas.LineTo(x, y);
        else
            canvas.MoveTo(x, y);
    }

    double peakOffset = 0.0;
    if (peakBin > 0 && peakMagnitude > 0.0) {
        const double a = spectrum[static_cast<size_t>(peakBin - 1)];
        const double b = spectrum[static_cast<size_t>(peakBin + 1)];
        peakOffset = kInterpolationGain * (b - a) / (kInterpolationPeakWeight * peakMagnitude + a + b);
        state.MeasuredFrequency = (peakBin + peakOffset) * kBinWidth;
    }

    if (!stable) {
        state.LevelValid = false;
        return;
    }

    std::array<Order, kOrders> orders{};
    orders[0] = {peakMagnitude, peakBin};
    for (int h = 1; h < kOrders; ++h) {
        if (!HarmonicIsSearched(peakBin, h + 1, width)) continue;
        const int centre = (h + 1) * peakBin;
        Order& order = orders[static_cast<size_t>(h)];
        for (int b = centre - 2; b <= centre + 3; ++b) {
            if (spectrum[static_cast<size_t>(b)] > order.magnitude) {
                order.magnitude = spectrum[static_cast<size_t>(b)];
                order.bin = b;
            }
        }
    }

    const double reference = peakMagnitude < kSmallestReference ? 1.0 : peakMagnitude;
    const auto& colours = HarmonicColors[static_cast<size_t>(colorRow)];
    canvas.pen.colour = kWhite;
    for (int h = 0; h < kOrders; ++h) {
        const Order& order = orders[static_cast<size_t>(h)];
        const double percent = order.magnitude / reference * 100.0;
        double& smoothed = state.HarmonicPercent[static_cast<size_t>(h)];
        smoothed = 0.9 * smoothed + percent / 10.0;
        if (!(percent > kSmallestMarkedPercent && order.bin > 1)) continue;

        const int y = traceY[static_cast<size_t>(order.bin)];
        const int x = axes.markerX(h == 0 ? peakBin + peakOffset : order.bin);
        canvas.font.pointSize = kLargeFont;
        canvas.font.colour = h == 0 ? kSilver : colours[static_cast<size_t>(h)];
        const QString label =
            h == 0 ? FormatFloat(u"##.# Hz", state.MeasuredFrequency) : FormatFloat(u"##.#%", percent);
        canvas.TextOut(labelXBesideTitle(canvas, axes.log, x + 3, y - 15, label), y - 15, label);
        canvas.MoveTo(x - 5, y);
        canvas.LineTo(x + 5, y);
        canvas.MoveTo(x, y - 5);
        canvas.LineTo(x, y + 5);
    }

    state.PreviousTonewheel = state.DetectedTonewheel;
    state.DetectedTonewheel = FindTonewheel(state.MeasuredFrequency);
    state.LevelValid = state.MeasuredFrequency > kLowestValidFrequency && state.DetectedTonewheel >= 1 &&
                       state.DetectedTonewheel == state.PreviousTonewheel;
}

bool HarmonicIsSearched(int peakBin, int order, int width) {
    const int centre = order * peakBin;
    // Besides the view's width, the window must stay among the displayed bins so that a view
    // wider than designed cannot read past the trace.
    return centre - 3 < width - 1 && centre + 3 <= kLastDisplayedBin;
}

int FindTonewheel(double frequency) {
    double best = kIdentificationLimit;
    int result = 0;
    for (int i = 1; i <= kMeasuredTonewheels; ++i) {
        const double distance = std::fabs(frequency - TonewheelFreq[static_cast<size_t>(i)]);
        if (distance < best) {
            best = distance;
            result = i;
        }
    }
    return result;
}

QString LogFFTswitchText(bool checked) { return checked ? QStringLiteral("LOG") : QStringLiteral("LIN"); }

}  // namespace ws
