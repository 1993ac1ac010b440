// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything the program does with the recording library besides reading data: the version
// check, the "Input Device" menu and reselecting the remembered device at start-up, starting a
// recording, the input gain, the STOP switch, the error messages and the release at exit.
// User-interface thread only.
#include <QString>
#include <QStringList>
#include <optional>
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

// What a look at the device list found (AudioCapture::PollInputDevices).
struct InputDeviceUpdate {
    std::optional<std::vector<InputDeviceItem>> items;  // the menu anew: a new list came
    QString status;  // for the status bar, once a listing does not answer in time and once it
                     // answers again; else empty
};

class AudioCapture {
public:
    // Everything is owned by the main window and outlives this object.
    AudioCapture(AudioLibrary& library, MeasurementState& state, StopSwitch& stop, RefreshTimer& timer,
                 const GainSlider& gain, Notifier& notifier);

    // The remembered device: its index (negative: none) and its name: the stable name of a sound
    // server's source, else the shown name without "&". Read from and stored to the settings by
    // the main window.
    int AudioInputIdx = 0;
    QString AudioInputName;

    // Start-up: false (after an error box) when the library is not of this interface version;
    // start-up then skips the rest.
    bool CheckLibraryVersion();

    // Start-up, after the version check: switches STOP on, initialises every recording device,
    // reselects the remembered one when index and name match and Ctrl is not held, and applies
    // the input gain. Returns the menu items in device order.
    std::vector<InputDeviceItem> BuildInputDeviceMenu(bool ctrlHeld);

    // The "Input Device" menu opens: asks for the system's devices anew, without waiting. A
    // recording that STOP keeps from being read is closed first, as the list cannot be read
    // anew while a system device records; STOP off starts it again. False when the list is not
    // read anew (a recording is being measured, or a listing runs already).
    bool RefreshInputDevices();

    // Takes a device list that has come: the menu items anew; the remembered device starts
    // when it has appeared (found by its name, wherever it is listed), unless something records
    // already or Ctrl was held at start-up; a remembered device that only moved in the list is
    // followed to its new index. A recording device that is no longer listed ends the recording
    // with one message (none when the capture step has told of its failure already), and the
    // instruments show silence; being the remembered device, it starts again when it comes
    // back. A listing
    // that does not answer within 2 s gives one box and one status text, "The sound server does
    // not answer: ...". Called by the window's timer while a listing runs.
    InputDeviceUpdate PollInputDevices();
    // Whether a listing runs, so that the window keeps polling.
    bool ListingInputDevices();
    // For the status bar: the remembered device is not listed, and starts when it appears;
    // empty when it is listed, something records, none is remembered or Ctrl was held.
    QString RememberedDeviceMissing() const;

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
    // The recording device is no longer listed.
    void inputLost();
    // The menu items of the devices as now listed; checked: the remembered one.
    std::vector<InputDeviceItem> listInputDevices(bool initialise);

    AudioLibrary& library_;
    MeasurementState& state_;
    StopSwitch& stop_;
    RefreshTimer& timer_;
    const GainSlider& gain_;
    Notifier& notifier_;
    int recordingDevice_ = -1;  // the device of the last successful StartRecording
    QString recordingName_;     // and its remembered name, by which it is found again in a new list
    QStringList listed_;        // the device names as last put in the menu
    int listChanges_ = 0;       // the library's count of lists taken, as last seen
    bool reselect_ = true;      // Ctrl was not held at start-up
    bool notAnsweringTold_ = false;
};

}  // namespace ws
