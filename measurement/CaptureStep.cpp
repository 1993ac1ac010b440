// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/CaptureStep.h"

#include <algorithm>
#include <cmath>

#include "common/Arithmetic.h"
#include "measurement/ScopeView.h"

namespace ws {

namespace {

// Largest absolute sample of the block, 0 to 32768.
int BlockPeak(const std::array<std::int16_t, kSampleCount>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

}  // namespace

bool FindTrigger(const std::array<std::int16_t, kSampleCount>& samples, int& position, int level, int last) {
    last = std::min(last, kSampleCount - 1);
    const int rearm = -Div(level, 2);
    int i = std::max(position, 0);
    while (i <= last && samples[static_cast<std::size_t>(i)] >= rearm) ++i;
    for (int j = i + 1; j <= last; ++j) {
        if (samples[static_cast<std::size_t>(j)] > level) {
            position = j;
            return true;
        }
    }
    return false;
}

bool LevelIsSteady(double previousLevel, int level) {
    return std::abs(previousLevel - level) < Div(Trunc(previousLevel), 5) + 100;
}

CaptureStep::CaptureStep(AudioLibrary& library, MeasurementState& state, StopSwitch& stop, Notifier& notifier,
                         QImage& scopeBitmap)
    : library_(library), state_(state), stop_(stop), notifier_(notifier), scopeBitmap_(scopeBitmap) {}

bool CaptureStep::capture() {
    if (stop_.isChecked()) return false;
    library_.channelSamples(state_.RecordChannel, state_.SampleBuffer);
    state_.SamplePosition = library_.channelPosition(state_.RecordChannel);
    library_.channelSpectrum(state_.RecordChannel, state_.SpectrumData);
    const std::uint32_t level = library_.channelLevel(state_.RecordChannel) & 0xFFFF;
    if (level == kLevelFailed) {
        // On before the box, so that ticks running in its modal loop capture nothing, and on
        // again after it. Nothing of the last tone stays on the instruments.
        stop_.setChecked(true);
        state_.forgetInput();
        notifier_.showWarning(QStringLiteral("Input level invalid, data capture stopped.\rPlease select valid audio input."));
        stop_.setChecked(true);
        return false;
    }
    // The level covers the newest 20 ms, the spectrum the whole block: when a tone starts or
    // stops inside the block the two describe different signals, and the tick must not count.
    const bool steady = LevelIsSteady(state_.InputLevel, static_cast<int>(level)) &&
                        LevelIsSteady(BlockPeak(state_.SampleBuffer), static_cast<int>(level));
    state_.InputLevel = level;
    return steady;
}

int CaptureStep::captureAndTrigger(int width) {
    const bool steady = capture();
    int position = 0;
    const bool found = FindTrigger(state_.SampleBuffer, position, kTriggerLevel, kSampleCount - width);
    state_.SignalStable = steady && found;
    return found ? position : 0;
}

void CaptureStep::CaptureAndDrawScope() {
    const int start = captureAndTrigger(ViewSize(scopeBitmap_).width());
    scopeScreen_.DrawScope(state_.SampleBuffer, start, state_.MeasuredFrequency);
}

void CaptureStep::CaptureAndDrawScope(Canvas& canvas, int width, int height) {
    const int start = captureAndTrigger(width);
    DrawScope(canvas, width, height, state_.SampleBuffer, start, state_.MeasuredFrequency);
}

}  // namespace ws
