// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The oscilloscope view: dark bands and grid, the time-base label and the sample trace.
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

#include "common/Canvas.h"
#include "common/KeptBackgrounds.h"
#include "common/Rgb.h"
#include "measurement/MeasurementState.h"

namespace ws {

inline constexpr Rgb kScopeBandColour{16, 64, 16};
inline constexpr Rgb kScopeBackground{16, 16, 16};
inline constexpr Rgb kScopeGridColour{64, 64, 64};
inline constexpr Rgb kScopeLabelColour{255, 255, 0};
inline constexpr Rgb kScopeTraceColour{0, 255, 0};

// The time base that suits a frequency (Hz): its label and the samples per pixel column.
struct TimeBase {
    QString label;
    int step;
};
TimeBase TimeBaseFor(double frequency);

// Row of a sample value on a view height pixels high: +6999 on row 0, -7001 on row height.
int ScopeY(int sample, int height);

// Draws the whole view into a width x height canvas: the trace of samples from index start
// (0 to 4095) at the time base of frequency (Hz). The trace ends where it would read past the
// last sample.
void DrawScope(Canvas& canvas, int width, int height, const std::array<std::int16_t, kSampleCount>& samples,
               int start, double frequency);

// The still parts of the view: bands, grid and the time-base label.
void DrawScopeBackground(Canvas& canvas, int width, int height, const QString& timeBaseLabel);
// The trace alone, step samples a pixel column.
void DrawScopeTrace(Canvas& canvas, int width, int height, const std::array<std::int16_t, kSampleCount>& samples,
                    int start, int step);

// The view on its screen image (ScopeBitmap): the still parts of each time base are drawn once
// and kept, so a tick puts them back where the last trace was and draws the new trace. Pixel for
// pixel the image of DrawScope.
class ScopeScreen {
public:
    // bitmap is owned by the main window and outlives this object.
    explicit ScopeScreen(QImage& bitmap) : bitmap_(bitmap), screen_(bitmap) {}
    // DrawScope over the whole of bitmap.
    void DrawScope(const std::array<std::int16_t, kSampleCount>& samples, int start, double frequency);

private:
    QImage& bitmap_;
    KeptBackgrounds backgrounds_{4};  // one for each time base
    DrawingOverBackground screen_;
};

}  // namespace ws
