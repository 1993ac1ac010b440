// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The capture controls that audio capture and the capture step work with, over the main
// window's widgets. Each refers to a widget the window owns and lives no longer than it.
#include <QTimer>

#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "measurement/CaptureControls.h"

namespace ws {

// AbRockerSwitchStop; setting it from code runs no click handler.
class RockerStopSwitch final : public StopSwitch {
public:
    explicit RockerStopSwitch(RockerSwitch& rocker) : rocker_(rocker) {}
    bool isChecked() const override { return rocker_.isChecked(); }
    void setChecked(bool on) override { rocker_.setChecked(on); }

private:
    RockerSwitch& rocker_;
};

// TimerRefresh.
class QtRefreshTimer final : public RefreshTimer {
public:
    explicit QtRefreshTimer(QTimer& timer) : timer_(timer) {}
    void setEnabled(bool enabled) override {
        if (!enabled) timer_.stop();
        else if (!timer_.isActive()) timer_.start();
    }
    bool isEnabled() const override { return timer_.isActive(); }

private:
    QTimer& timer_;
};

// SliderLevel, "Input Gain".
class SliderGain final : public GainSlider {
public:
    explicit SliderGain(const ValueSlider& slider) : slider_(slider) {}
    double value() const override { return slider_.value(); }

private:
    const ValueSlider& slider_;
};

}  // namespace ws
