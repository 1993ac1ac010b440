// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/SpectrumView.h"

namespace ws {

const SpectrumAxes& SpectrumView::axesFor(bool logAxis) {
    std::optional<SpectrumAxes>& axes = axes_[logAxis ? 1 : 0];
    const QSize size = ViewSize(bitmap_);
    // A bitmap of another size makes the stored bin positions stale, so this mode's slot is
    // rebuilt; the other mode's waits for its own next use.
    if (!axes || axes->W != size.width() || axes->H != size.height()) axes.emplace(size.width(), size.height(), logAxis);
    return *axes;
}

void SpectrumView::AnalyzeSpectrum(MeasurementState& state, bool stable, int colorRow, bool logAxis) {
    const SpectrumAxes& axes = axesFor(logAxis);
    const QImage& background = backgrounds_.background(logAxis ? 1 : 0, bitmap_,
                                                       [&axes](Canvas& canvas) { DrawSpectrumBackground(canvas, axes); });
    // The measurement itself happens in this drawing callback, which updates state while tracing,
    // on the same axes as the grid.
    screen_.draw(background, [&](Canvas& canvas) { AnalyzeSpectrumOnBackground(canvas, axes, state, stable, colorRow); });
}

}  // namespace ws
