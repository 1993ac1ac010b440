// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 60 ms acquisition tick: capture, analysis, indicators, the measured tonewheel's table row,
// and the deferred rescale and redraw requests.
#include <QImage>
#include <QString>
#include <functional>

#include "common/Rgb.h"
#include "measurement/CaptureControls.h"
#include "measurement/LevelCells.h"
#include "measurement/MeasurementState.h"
#include "measurement/RunRecord.h"
#include "measurement/SpectrumView.h"
#include "measurement/TonewheelRecognition.h"

namespace ws {

// Control values the tick reads from the main window.
struct Controls {
    float FineCal = 10.0f;  // SliderFineCal, -25 to 25
    double RecShift = 0.0;  // SliderScale, per cent, -50 to 50
    bool LogAxis = true;    // LogFFTswitch checked
    double InputGain = kFullInputGain;  // SliderLevel, 0.000001 to 125; the recording volume is this / 125
};

// What the main window shows after a tick. Labels keep their text between ticks that do not
// write them, so one Readouts lives as long as the window. After every tick the window copies
// ScopeBitmap and SpectrumBitmap onto their paint boxes, and GraphBitmap when GraphRedrawn.
struct Readouts {
    bool Valid = false;                   // SetValidLed
    Rgb LedColour{0, 48, 0};
    Rgb LedTextColour{48, 48, 48};
    QString LabelFrequ = QStringLiteral("0.0 Hz");  // or, for a steady tone that is no tonewheel, what it was
    QString LabelTGnum = QStringLiteral("0");
    QString LabelTGlevel = QStringLiteral("0 mV");
    QString LabelStripNumber = QStringLiteral("0");
    double DeviationCents = 0.0;          // AbHMeterDeviation
    double MeterLevel = 0.0;              // Ab120Meter1, mV
    bool GraphRedrawn = false;            // this tick redrew GraphBitmap: copy it to DrawingBox
};

// The LED_Valid colours for a validity.
void SetValidLed(Readouts& readouts, bool valid);

// Recomputes the Scaled cell of every data row from its Level cell and Rec Shift (per cent), as
// derived texts of the step that is open, if any.
void RescaleLevels(LevelCells& table, double recShift);

class AcquisitionCycle {
public:
    // All three are owned by the main window and outlive the cycle.
    AcquisitionCycle(MeasurementState& state, LevelCells& table, QImage& spectrumBitmap);

    // The capture step (fills SampleBuffer, SpectrumData, InputLevel, SignalStable and draws
    // ScopeBitmap) and the level graph redraw (DrawGraph on GraphBitmap with SelectedTonewheel,
    // scheme 0). Either may be empty: then that step does nothing.
    std::function<void()> CaptureAndDrawScope;
    std::function<void()> DrawGraph;
    // This run's record of the measured tonewheels, fed by every valid tick and told by every
    // other one that a steady stretch ended; none when null. Owned by the caller and outlives
    // the cycle, which never analyses a stretch: the caller runs Record->analyseFinished()
    // after the tick.
    RunRecord* Record = nullptr;

    // One tick; returns the indicators to show. A valid measurement of a tonewheel whose row a
    // shorter loaded table lacks writes nothing into the table (the table drops such writes).
    // Beyond the designed tick, a steady tone counts only when it is a tonewheel (recognition())
    // and when its block holds it throughout (HoldsOneTone): otherwise the tick is not valid.
    const Readouts& TimerRefreshTimer(const Controls& controls);
    const Readouts& readouts() const { return readouts_; }
    // What tells a tonewheel from other tones (its window is a setting), and the pitch it learned.
    TonewheelRecognition& recognition() { return recognition_; }

    // The tick's last part, also run on its own while no tick runs: the rescale and graph redraw
    // that RescalePending and GraphRedrawPending ask for. True when the graph was redrawn.
    bool CarryOutRequests(double recShift);

private:
    MeasurementState& state_;
    LevelCells& table_;
    SpectrumView spectrumView_;  // draws SpectrumBitmap
    TonewheelRecognition recognition_;
    Readouts readouts_;
};

}  // namespace ws
