// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spectrum view on its screen image (SpectrumBitmap): the still parts are drawn once per
// axis mode and size and kept; a tick puts them back where the last trace and markers were and
// draws the new ones over them.
// The image is pixel for pixel that of AnalyzeSpectrum drawing the whole view.
#include <QImage>
#include <optional>

#include "common/KeptBackgrounds.h"
#include "measurement/MeasurementState.h"
#include "measurement/SpectrumAnalysis.h"

namespace ws {

class SpectrumView {
public:
    // bitmap is owned by the main window and outlives the view.
    explicit SpectrumView(QImage& bitmap) : bitmap_(bitmap), screen_(bitmap) {}

    // AnalyzeSpectrum over the whole of bitmap.
    void AnalyzeSpectrum(MeasurementState& state, bool stable, int colorRow, bool logAxis);

private:
    const SpectrumAxes& axesFor(bool logAxis);

    QImage& bitmap_;
    // The geometry of each axis mode for the bitmap's size; index 1 the octave axis.
    std::optional<SpectrumAxes> axes_[2];
    KeptBackgrounds backgrounds_{2};
    DrawingOverBackground screen_;
};

}  // namespace ws
