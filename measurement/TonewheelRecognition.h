// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the tone a tick recognised is a tonewheel at all. A gear-driven generator turns every
// wheel together, so all its tonewheels lie the same few cents off their nominal frequencies (the
// generator's pitch); a tone much farther from its nearest wheel is something else: mains hum
// picked up by a probe in the air between two lugs, or a tone the generator does not make. Used by
// the acquisition tick, so the program and the measuring tool judge alike.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/Tonewheels.h"

namespace ws {

// How far (cents) a tone may lie from the generator's pitch and still be its tonewheel, unless
// set otherwise; the widest window that can be set.
inline constexpr double kDefaultRecognitionWindow = 25.0;
inline constexpr double kWidestRecognitionWindow = 50.0;
inline constexpr double kNarrowestRecognitionWindow = 5.0;

// The mains family (50 or 60 Hz) whose line the strongest peak of spectrum is, or 0. A peak at
// 50 or 60 Hz itself is the mains; a peak at a higher multiple only when a lower line of the same
// family stands within 20 dB of it: a tonewheel's tone has nothing of its own below its
// fundamental, and the hum under a probe on its lug lies far lower.
int MainsFamilyOf(const std::array<float, kSpectrumBins>& spectrum, double peakFrequency);

class TonewheelRecognition {
public:
    // Cents either side of the generator's pitch (kNarrowestRecognitionWindow to
    // kWidestRecognitionWindow).
    double window() const { return window_; }
    void setWindow(double cents) { window_ = cents; }

    // The pitch the tonewheels measured so far share: the median of their deviations (cents),
    // once this many are known; 0 (the nominal frequencies) until then.
    static constexpr int kWheelsForPitch = 3;
    double pitch() const { return pitch_; }

    // Judges the tonewheel state's analysis recognised last (DetectedTonewheel at
    // MeasuredFrequency): true when it is a tonewheel. Otherwise heard() says what it was.
    bool judge(const MeasurementState& state);
    // What the last judged tone was when it was no tonewheel, short enough for the frequency
    // readout: "hum 50 Hz", or its frequency with a question mark ("412.3 Hz?"); empty after a
    // tonewheel.
    const QString& heard() const { return heard_; }

    // A valid measurement of tonewheel at frequency (Hz): it now counts towards the pitch.
    void measured(int tonewheel, double frequency);
    // Forgets these tonewheels: the run no longer holds them (a new run, a step taken back). A
    // new generator's pitch is learned afresh.
    void forget(const std::vector<int>& tonewheels);

private:
    void updatePitch();

    double window_ = kDefaultRecognitionWindow;
    std::array<std::optional<double>, kMeasuredTonewheels + 1> deviations_{};  // cents, index 0 unused
    double pitch_ = 0.0;
    QString heard_;
};

}  // namespace ws
