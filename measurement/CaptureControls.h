// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main-window controls that audio capture and the capture step work with. The window
// implements them over its widgets; tests use plain values.

namespace ws {

// AbRockerSwitchStop: on = no capture.
class StopSwitch {
public:
    virtual ~StopSwitch() = default;
    virtual bool isChecked() const = 0;
    // Sets the switch without running its click handler.
    virtual void setChecked(bool on) = 0;
};

// TimerRefresh, the 60 ms acquisition timer.
class RefreshTimer {
public:
    virtual ~RefreshTimer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// The Input Gain of recording volume 1: the samples as the device delivers them.
inline constexpr double kFullInputGain = 125.0;

// SliderLevel ("Input Gain"), 0.000001 to 125; value / 125 is the recording volume.
class GainSlider {
public:
    virtual ~GainSlider() = default;
    virtual double value() const = 0;
};

// The controls as plain values, for what measures without a window (the measuring tool, benches).
struct PlainStopSwitch final : StopSwitch {
    bool on = true;
    bool isChecked() const override { return on; }
    void setChecked(bool value) override { on = value; }
};
struct PlainRefreshTimer final : RefreshTimer {
    bool enabled = false;
    void setEnabled(bool value) override { enabled = value; }
    bool isEnabled() const override { return enabled; }
};
struct PlainGainSlider final : GainSlider {
    double level = kFullInputGain;
    double value() const override { return level; }
};

}  // namespace ws
