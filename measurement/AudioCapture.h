// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the program does with the recording library besides reading data: the version
// check, the "Input Device" menu and reselecting the remembered device at start-up, starting a
// recording, the input gain, the STOP switch, the error messages and the release at exit.
// User-interface thread only.
#include <QString>
#include <vector>

#include "common/Notifier.h"
#include "measurement/CaptureControls.h"
#include "measurement/MeasurementState.h"
#include "measurement/audio/AudioLibrary.h"

namespace ws {

// One item of the "Input Device" menu. The items form a radio group (checking one unchecks
// the others) and are checked when clicked; ActionAudioInputsChange is their click handler.
struct InputDeviceItem {
    QString caption;       // the device's name
    int tag = 0;           // the device index
    QString name;          // component name: "Device" followed by the index
    bool checked = false;  // the remembered device was reselected
};

class AudioCapture {
public:
    // Everything is owned by the main window and outlives this object.
    AudioCapture(AudioLibrary& library, MeasurementState& state, StopSwitch& stop, RefreshTimer& timer,
                 const GainSlider& gain, Notifier& notifier);

    // The remembered device: its index (negative: none) and its name without "&". Read from and
    // stored to the settings by the main window.
    int AudioInputIdx = 0;
    QString AudioInputName;

    // Start-up: false (after an error box) when the library is not of this interface version;
    // start-up then skips the rest.
    bool CheckLibraryVersion();

    // Start-up, after the version check: switches STOP on, initialises every recording device,
    // reselects the remembered one when index and name match and Ctrl is not held, and applies
    // the input gain. Returns the menu items in device order.
    std::vector<InputDeviceItem> BuildInputDeviceMenu(bool ctrlHeld);

    // Starts recording on device (always called with AudioInputIdx). The outcome shows in the
    // STOP switch, the timer and RecordChannel.
    void StartRecording(int device);

    // A click on a menu item (tag, caption as shown, possibly with "&" hotkey marks).
    void ActionAudioInputsChange(int tag, const QString& caption);

    // The gain slider moved: sets the volume of the device that records, only while recording,
    // whichever device the library initialised or selected last.
    void SliderLevelChange();

    // The STOP switch was clicked (after the click toggled it).
    void AbRockerSwitchStopClick();

    // Warning box: text, a line break and the library's error code.
    void ShowAudioError(const QString& text);

    // Exit: releases the library.
    void FreeLibrary();

private:
    // The failure ending, then the warning box with text and the error code.
    void failWith(const QString& text);
    void failureEnding();

    AudioLibrary& library_;
    MeasurementState& state_;
    StopSwitch& stop_;
    RefreshTimer& timer_;
    const GainSlider& gain_;
    Notifier& notifier_;
    int recordingDevice_ = -1;  // the device of the last successful StartRecording
};

}  // namespace ws
