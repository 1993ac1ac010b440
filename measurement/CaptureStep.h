// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The first step of every acquisition tick: fetch the newest samples, spectrum and peak level
// from the recording, judge whether the input is steady, and draw the triggered oscilloscope
// view into ScopeBitmap. User-interface thread only.
#include <QImage>
#include <array>
#include <cstdint>

#include "common/Canvas.h"
#include "common/Notifier.h"
#include "measurement/CaptureControls.h"
#include "measurement/MeasurementState.h"
#include "measurement/ScopeView.h"
#include "measurement/audio/AudioLibrary.h"

namespace ws {

// Trigger level of the scope (re-armed below -level div 2).
inline constexpr int kTriggerLevel = 250;

// Searches samples for a rising edge from position on: the first sample below -(level div 2),
// then after it the first sample above level, both at indexes up to last (at most 4095). When
// found, position := that index and the result is true; otherwise position is left unchanged.
bool FindTrigger(const std::array<std::int16_t, kSampleCount>& samples, int& position, int level, int last);

// The level is steady when it moved by less than a fifth of the previous level (truncated) plus
// 100 units of the library's scale.
bool LevelIsSteady(double previousLevel, int level);

class CaptureStep {
public:
    // Everything is owned by the main window and outlives this object; scopeBitmap keeps its
    // size (258 x 180 as designed).
    CaptureStep(AudioLibrary& library, MeasurementState& state, StopSwitch& stop, Notifier& notifier,
                QImage& scopeBitmap);

    // Fills SampleBuffer, SpectrumData, InputLevel and SignalStable and redraws ScopeBitmap.
    // The acquisition tick's first step.
    void CaptureAndDrawScope();
    // The same on any width x height canvas.
    void CaptureAndDrawScope(Canvas& canvas, int width, int height);

private:
    // Reads the recording unless STOP is on; returns whether the level is steady, both since the
    // previous tick and against the peak of the whole block.
    bool capture();
    // Captures, triggers on a view width pixels wide and sets SignalStable; returns where the
    // trace starts. Draws nothing: its message box lets nested ticks draw meanwhile.
    int captureAndTrigger(int width);

    AudioLibrary& library_;
    MeasurementState& state_;
    StopSwitch& stop_;
    Notifier& notifier_;
    QImage& scopeBitmap_;
    ScopeScreen scopeScreen_{scopeBitmap_};
};

}  // namespace ws
