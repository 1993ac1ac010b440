// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/ScopeView.h"

#include "common/Arithmetic.h"

namespace ws {

// Draws samples as an oscilloscope picture, either in one go on any canvas or through ScopeScreen,
// which keeps the still parts. Both ways take label and step from the frequency here, then draw
// the background and the trace over it. Each limit belongs to the faster time base: 100 Hz gets 4
// ms/div.
TimeBase TimeBaseFor(double frequency) {
    if (frequency < 100.0) return {QStringLiteral("8 ms/div"), 8};
    if (frequency < 200.0) return {QStringLiteral("4 ms/div"), 4};
    if (frequency < 400.0) return {QStringLiteral("2 ms/div"), 2};
    return {QStringLiteral("1 ms/div"), 1};
}

// With a height of 280, sample -1 falls on row 140. Nothing is clamped: sample 20999 gives row
// -280, above the view.
int ScopeY(int sample, int height) { return Div((6999 - sample) * height, 14000); }

// The order counts: grid lines cross both bands and middle, and the label comes last, on top.
void DrawScopeBackground(Canvas& canvas, int width, int height, const QString& timeBaseLabel) {
    const int band = Div(height, 10);
    canvas.brush = Canvas::Brush{kScopeBandColour, true};
    canvas.FillRect(0, 0, width, band);
    canvas.FillRect(0, height - band, width, height);
    canvas.brush.colour = kScopeBackground;
    canvas.FillRect(0, band, width, height - band);

    canvas.pen = Canvas::Pen{kScopeGridColour, 1};
    for (int i = 1; i <= 4; ++i) {
        const int y = height - Round(i * height / 4.0);
        canvas.MoveTo(0, y);
        canvas.LineTo(width, y);
    }
    for (int i = 1; i <= 5; ++i) {
        const int x = width - Round(i * width / 6.0);
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height);
    }

    canvas.brush.colour = kScopeBandColour;
    canvas.font = Canvas::Font{QString(), 10, false, kScopeLabelColour};
    canvas.TextOut(4, 1, timeBaseLabel);
}

// start must be a valid index, as its sample is read before any check.
void DrawScopeTrace(Canvas& canvas, int width, int height, const std::array<std::int16_t, kSampleCount>& samples,
                    int start, int step) {
    canvas.pen = Canvas::Pen{kScopeTraceColour, 1};
    canvas.MoveTo(0, ScopeY(samples[static_cast<std::size_t>(start)], height));
    for (int x = 1; x < width; ++x) {
        const int index = start + x * step;
        // From start 4000 at step 8, column 11 reads sample 4088; column 12 would need 4096, so
        // the trace stops.
        if (index >= kSampleCount) break;
        canvas.LineTo(x, ScopeY(samples[static_cast<std::size_t>(index)], height));
    }
}

void DrawScope(Canvas& canvas, int width, int height, const std::array<std::int16_t, kSampleCount>& samples,
               int start, double frequency) {
    const TimeBase timeBase = TimeBaseFor(frequency);
    DrawScopeBackground(canvas, width, height, timeBase.label);
    DrawScopeTrace(canvas, width, height, samples, start, timeBase.step);
}

void ScopeScreen::DrawScope(const std::array<std::int16_t, kSampleCount>& samples, int start, double frequency) {
    const TimeBase timeBase = TimeBaseFor(frequency);
    const QSize size = ViewSize(bitmap_);
    // The step serves as the key because each of the four time bases has its own, and the label
    // follows from it.
    const QImage& background = backgrounds_.background(timeBase.step, bitmap_, [&](Canvas& canvas) {
        DrawScopeBackground(canvas, size.width(), size.height(), timeBase.label);
    });
    screen_.draw(background, [&](Canvas& canvas) {
        DrawScopeTrace(canvas, size.width(), size.height(), samples, start, timeBase.step);
    });
}

}  // namespace ws
