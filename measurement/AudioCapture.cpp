// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/AudioCapture.h"

namespace ws {

namespace {

// Menus may insert "&" hotkey marks into a caption; names are compared without them.
QString withoutHotkeyMarks(QString caption) { return caption.remove(QLatin1Char('&')); }

float volumeOf(const GainSlider& gain) { return static_cast<float>(gain.value() / kFullInputGain); }

// What a device is remembered by: its stable name where it has one, else its shown name.
QString rememberedName(const AudioDeviceInfo& info) { return info.id.isEmpty() ? withoutHotkeyMarks(info.name) : info.id; }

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
    reselect_ = !ctrlHeld;
    library_.recordDeviceList(listChanges_);
    std::vector<InputDeviceItem> items;
    AudioDeviceInfo info;
    for (int device = 0; library_.recordDeviceInfo(device, info); ++device) {
        items.push_back(InputDeviceItem{info.name, device, QStringLiteral("Device%1").arg(device)});
        listed_.append(rememberedName(info));
        if (!library_.recordInit(device)) {
            ShowAudioError(QStringLiteral("Can't initialize device"));
            continue;
        }
        // An empty remembered name is a first run, whatever the device is called. A sound
        // server's stable name finds its source wherever it is listed now; a shown name only
        // counts at the remembered index, as two devices may share it.
        const bool stablyNamed = !info.id.isEmpty() && info.id != info.name;
        if ((device == AudioInputIdx || stablyNamed) && AudioInputIdx >= 0 && !ctrlHeld && !AudioInputName.isEmpty() &&
            rememberedName(info) == AudioInputName && state_.RecordChannel == 0) {
            AudioInputIdx = device;
            items.back().checked = true;
            StartRecording(AudioInputIdx);
        }
    }
    SliderLevelChange();
    return items;
}

std::vector<InputDeviceItem> AudioCapture::listInputDevices(bool initialise) {
    std::vector<InputDeviceItem> items;
    AudioDeviceInfo info;
    for (int device = 0; library_.recordDeviceInfo(device, info); ++device) {
        items.push_back(InputDeviceItem{info.name, device, QStringLiteral("Device%1").arg(device)});
        items.back().checked = device == AudioInputIdx && rememberedName(info) == AudioInputName;
        if (initialise) library_.recordInit(device);
    }
    return items;
}

bool AudioCapture::RefreshInputDevices() {
    int changes = 0;
    if (library_.recordDeviceList(changes) != DeviceListState::Current) return false;
    if (library_.recordDevicesRefresh()) return true;
    if (!stop_.isChecked() || state_.RecordChannel == 0) return false;
    library_.release();
    state_.RecordChannel = 0;
    recordingDevice_ = -1;
    recordingName_.clear();
    return library_.recordDevicesRefresh();
}

bool AudioCapture::ListingInputDevices() {
    int changes = 0;
    return library_.recordDeviceList(changes) != DeviceListState::Current;
}

QString AudioCapture::RememberedDeviceMissing() const {
    if (AudioInputName.isEmpty() || AudioInputIdx < 0 || !reselect_ || state_.RecordChannel != 0 || listed_.contains(AudioInputName))
        return {};
    return QStringLiteral("The remembered input device %1 is not there: it starts when it appears.").arg(AudioInputName);
}

InputDeviceUpdate AudioCapture::PollInputDevices() {
    InputDeviceUpdate update;
    int changes = 0;
    const DeviceListState state = library_.recordDeviceList(changes);
    if (state == DeviceListState::NotAnswering && !notAnsweringTold_) {
        notAnsweringTold_ = true;
        update.status = QStringLiteral("The sound server does not answer: its recording devices are listed when it answers again.");
        notifier_.showWarning(update.status);
    }
    if (state != DeviceListState::NotAnswering && notAnsweringTold_) {
        // Replaces the text that said it does not.
        notAnsweringTold_ = false;
        update.status = QStringLiteral("The sound server answers again.");
    }
    if (changes == listChanges_) return update;
    listChanges_ = changes;
    const QStringList before = listed_;
    listed_.clear();
    AudioDeviceInfo info;
    for (int device = 0; library_.recordDeviceInfo(device, info); ++device) listed_.append(rememberedName(info));
    // Devices listed before and after keep their names but may have moved.
    if (!recordingName_.isEmpty()) {
        recordingDevice_ = static_cast<int>(listed_.indexOf(recordingName_));
        if (recordingDevice_ < 0) inputLost();
    }
    const int remembered = AudioInputName.isEmpty() ? -1 : static_cast<int>(listed_.indexOf(AudioInputName));
    if (remembered >= 0) AudioInputIdx = remembered;
    // Found by its name, wherever the new list puts it: a device plugged in again may come back
    // at another place.
    const bool appeared = remembered >= 0 && !before.contains(AudioInputName);
    update.items = listInputDevices(true);
    if (appeared && reselect_ && state_.RecordChannel == 0) StartRecording(AudioInputIdx);
    SliderLevelChange();
    return update;
}

void AudioCapture::inputLost() {
    const QString name = recordingName_;
    recordingName_.clear();
    state_.RecordChannel = 0;
    state_.forgetInput();
    // Told once: when the capture step has found the recording failed first, it has said so.
    if (stop_.isChecked()) return;
    stop_.setChecked(true);
    notifier_.showWarning(QStringLiteral("The input device went away: %1.\r\nCapture starts again when it comes back.").arg(name));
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
    AudioDeviceInfo info;
    recordingName_ = library_.recordDeviceInfo(device, info) ? rememberedName(info) : QString();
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
    AudioDeviceInfo info;
    AudioInputName = library_.recordDeviceInfo(tag, info) ? rememberedName(info) : withoutHotkeyMarks(caption);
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
