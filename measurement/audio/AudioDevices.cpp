// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/AudioDevices.h"

#include <QFileInfo>
#include <QStringList>

#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/PortAudioDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/RecordingFile.h"
#include "measurement/audio/SimulatedGenerator.h"
#include "measurement/audio/SoundServerSources.h"

namespace ws {

// Names the simulated and replayed devices, words the hints and assembles the recording engine.
// createRecordingEngine() collects the simulated generator and the replays, each wrapped in a
// PacedDevice, and hands them to the engine together with the PortAudio listing function and the
// sound-server watch.
QString SimulatedGeneratorName() { return QStringLiteral("Simulated tonewheel generator"); }

QString ReplayDeviceName(const QString& file, int channel, int channelCount) {
    const QString name = QStringLiteral("Recording: %1").arg(QFileInfo(file).fileName());
    return channelCount > 1 ? QStringLiteral("%1, channel %2").arg(name).arg(channel + 1) : name;
}

QString DeviceRateHint(int rate) {
    if (rate == kSampleRate) return QStringLiteral("Records at %1 samples per second").arg(rate);
    // The first arg() fills both places marked %1, the second fills %2, so rate is passed only
    // once.
    return QStringLiteral("Records at %1 samples per second, converted from %1 to %2 samples per second").arg(rate).arg(kSampleRate);
}

QString DeviceHint(const AudioDeviceInfo& info) {
    QStringList parts;
    if (info.sampleRate != 0) parts.append(DeviceRateHint(info.sampleRate));
    if (!info.notice.isEmpty()) parts.append(info.notice);
    return parts.join(QStringLiteral("; "));
}

std::vector<std::unique_ptr<DeviceSource>> ReplayDevices(const QStringList& files, Notifier& notifier) {
    std::vector<std::unique_ptr<DeviceSource>> devices;
    for (const QString& file : files) {
        // The number of channels is known only once the file is open, so channels starts at 1 to
        // let channel 0 be tried, then takes the file's count. A stereo file is opened twice,
        // giving each device a reader of its own.
        QString error;
        // Each channel of the file is a device of its own, as each input of a recorder would be.
        for (int channel = 0, channels = 1; channel < channels; ++channel) {
            auto recording = RecordingFile::open(file, channel, true, error);
            if (!recording) {
                notifier.showWarning(error);
                // Ends this file only: it gives one warning, not one per channel, and the next
                // file is still tried.
                break;
            }
            channels = recording->channels();
            devices.push_back(std::make_unique<PacedDevice>(ReplayDeviceName(file, channel, channels), std::move(recording)));
        }
    }
    return devices;
}

std::unique_ptr<AudioLibrary> createRecordingEngine(const AudioDeviceOptions& options, Notifier& notifier) {
    std::vector<std::unique_ptr<DeviceSource>> devices;
    if (options.demo)
        devices.push_back(std::make_unique<PacedDevice>(SimulatedGeneratorName(), std::make_unique<SimulatedGenerator>()));
    for (auto& replay : ReplayDevices(options.replayFiles, notifier)) devices.push_back(std::move(replay));
    // The sources now belong to the engine; devices must not be used after this.
    auto engine = std::make_unique<RecordingEngine>(std::move(devices), &std::chrono::steady_clock::now, &ListPortAudioDevicesLater,
                                                     std::make_unique<SoundServerWatch>());
    engine->waitForDeviceList(options.waitForDevices);
    return engine;
}

}  // namespace ws
