// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Creates the recording engine with the devices the program offers.
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

#include "common/Notifier.h"
#include "measurement/audio/AudioLibrary.h"
#include "measurement/audio/DeviceCalls.h"
#include "measurement/audio/DeviceSource.h"

namespace ws {

struct AudioDeviceOptions {
    bool demo = false;   // --demo: add the simulated tonewheel generator
    QStringList replayFiles;  // --replay FILE, each: add a device per channel that plays this recording, looping
    // How long creating the engine waits for the system's devices to be listed; those listed
    // later appear then (AudioLibrary::recordDeviceList).
    std::chrono::milliseconds waitForDevices = kDeviceCallLimit;
};

// Name of the simulated tonewheel generator device.
QString SimulatedGeneratorName();
// Name of the device that replays channel (0 = the first) of a recording file of channelCount
// channels: the file's name, followed by the channel number when it has several.
QString ReplayDeviceName(const QString& file, int channel, int channelCount);
// The status-bar hint of a device that runs at rate samples per second.
QString DeviceRateHint(int rate);
// The status-bar hint of a device: its rate when known, and its notice.
QString DeviceHint(const AudioDeviceInfo& info);

// The devices that replay files, looping, one per channel of each, in their order. Reads only
// each file's header: the samples are read as they play. A recording that cannot be replayed
// is reported through notifier and left out.
std::vector<std::unique_ptr<DeviceSource>> ReplayDevices(const QStringList& files, Notifier& notifier);

// The engine with, in this order: the sources of a sound server that speaks PulseAudio's
// protocol, when one runs (inputs, then monitors), followed as they come and go; every PortAudio
// device that can record (the sound-server devices "default", "pulse" and "pipewire" first, raw
// "hw:" devices last), then the simulated
// generator, then the replayed recordings in their order, one device per channel. A recording
// that cannot be replayed is reported through notifier and left out. Call on the user-interface thread, after
// the environment (HOME, ALSA and PulseAudio settings) is final.
std::unique_ptr<AudioLibrary> createRecordingEngine(const AudioDeviceOptions& options, Notifier& notifier);

}  // namespace ws
