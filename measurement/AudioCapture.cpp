// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/AudioCapture.h"

namespace ws {

namespace {

// Menus may insert "&" hotkey marks into a caption; names are compared without them.
QString withoutHotkeyMarks(QString caption) { return caption.remove(QLatin1Char('&')); }

float volumeOf(const GainSlider& gain) { return static_cast<float>(gain.value() / kFullInputGain); }

}  // namespace

AudioCapture::AudioCapture(AudioLibrary& library, MeasurementState& state, StopSwitch& stop, RefreshTimer& timer,
                           const GainSlider& gain, Notifier& notifier)
    : library_(library), state_(state), stop_(stop), timer_(timer), gain_(gain), notifier_(notifier) {}

bool AudioCapture::CheckLibraryVersion() {
    if ((library_.version() >> 16) == (kAudioLibraryVersion >> 16)) return true;
    notifier_.showError(QStringLiteral("An incorrect version of the Wheelsight audio layer was loaded"));
    return false;
}

std::vector<InputDeviceItem> AudioCapture::BuildInputDeviceMenu(bool ctrlHeld) {
    stop_.setChecked(true);
    std::vector<InputDeviceItem> items;
    AudioDeviceInfo info;
    for (int device = 0; library_.recordDeviceInfo(device, info); ++device) {
        items.push_back(InputDeviceItem{info.name, device, QStringLiteral("Device%1").arg(device)});
        if (!library_.recordInit(device)) {
            ShowAudioError(QStringLiteral("Can't initialize device"));
            continue;
        }
        // An empty remembered name is a first run, whatever the device is called.
        if (device == AudioInputIdx && !ctrlHeld && !AudioInputName.isEmpty() && withoutHotkeyMarks(info.name) == AudioInputName) {
            items.back().checked = true;
            StartRecording(AudioInputIdx);
        }
    }
    SliderLevelChange();
    return items;
}

void AudioCapture::StartRecording(int device) {
    if (AudioInputIdx < 0) {
        stop_.setChecked(true);
        return;
    }
    for (int input = 0; library_.recordSetInput(input, kInputOff, kVolumeUnchanged); ++input) {
    }
    if (!library_.recordSetDevice(device)) {
        failWith(QStringLiteral("Can't set device. Please select other audio input."));
        return;
    }
    if (!library_.recordSetInput(kMasterInput, kInputOn, volumeOf(gain_))) {
        failWith(QStringLiteral("Can't set input. Please select other audio input."));
        return;
    }
    state_.RecordChannel = library_.recordStart(kSampleRate, kRecordChannels, kRecordFlags);
    if (state_.RecordChannel == 0) {
        AudioDeviceInfo info;
        if (library_.errorCode() == kAudioErrorNotAnswering && library_.recordDeviceInfo(device, info)) {
            failureEnding();
            notifier_.showWarning(QStringLiteral("The sound server does not answer: %1.").arg(info.name));
            return;
        }
        failWith(QStringLiteral("Can't start recording. Please select other audio input."));
        return;
    }
    recordingDevice_ = device;
    state_.HarmonicPercent.fill(0.0);
    stop_.setChecked(false);
    timer_.setEnabled(true);
}

void AudioCapture::failWith(const QString& text) {
    // Stopped before the box: ticks running in its modal loop would otherwise read the failed
    // recording and stack a second box on this one.
    failureEnding();
    ShowAudioError(text);
}

void AudioCapture::failureEnding() {
    stop_.setChecked(true);
    timer_.setEnabled(false);
}

void AudioCapture::ActionAudioInputsChange(int tag, const QString& caption) {
    stop_.setChecked(true);
    AudioInputIdx = tag;
    AudioInputName = withoutHotkeyMarks(caption);
    StartRecording(AudioInputIdx);
}

void AudioCapture::SliderLevelChange() {
    if (state_.RecordChannel == 0) return;
    // The library sets the volume of its current device, which is the one initialised or
    // selected last: at start-up every device after the remembered one, or a device whose
    // start failed half-way. The gain belongs to the device that records.
    library_.recordSetDevice(recordingDevice_);
    library_.recordSetInput(kMasterInput, kInputVolumeOnly, volumeOf(gain_));
}

void AudioCapture::AbRockerSwitchStopClick() {
    if (!stop_.isChecked()) StartRecording(AudioInputIdx);
}

void AudioCapture::ShowAudioError(const QString& text) {
    notifier_.showWarning(QStringLiteral("%1\r\n(error code: %2)").arg(text, QString::number(library_.errorCode())));
}

void AudioCapture::FreeLibrary() { library_.release(); }

}  // namespace ws
