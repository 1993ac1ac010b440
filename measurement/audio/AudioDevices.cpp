#include "measurement/audio/AudioDevices.h"

#include <QFileInfo>

#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/PortAudioDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/RecordingFile.h"
#include "measurement/audio/SimulatedGenerator.h"

namespace ws {

QString SimulatedGeneratorName() { return QStringLiteral("Simulated tonewheel generator"); }

QString ReplayDeviceName(const QString& file) { return QStringLiteral("Recording: %1").arg(QFileInfo(file).fileName()); }

std::unique_ptr<AudioLibrary> createRecordingEngine(const AudioDeviceOptions& options, Notifier& notifier) {
    std::vector<std::unique_ptr<DeviceSource>> devices = ListPortAudioDevices();
    if (options.demo)
        devices.push_back(std::make_unique<PacedDevice>(SimulatedGeneratorName(), std::make_unique<SimulatedGenerator>()));
    if (!options.replayFile.isEmpty()) {
        QString error;
        if (auto recording = RecordingFile::open(options.replayFile, true, error))
            devices.push_back(std::make_unique<PacedDevice>(ReplayDeviceName(options.replayFile), std::move(recording)));
        else
            notifier.showWarning(error);
    }
    return std::make_unique<RecordingEngine>(std::move(devices));
}

}  // namespace ws
