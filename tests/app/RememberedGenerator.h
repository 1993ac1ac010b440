// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The simulated generator remembered as the input device in a program's settings, so that the
// program started with --demo records and measures from its first tick.
#include <QSettings>

#include "tests/PrintTestSupport.h"

#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/RecordingEngine.h"

namespace ws {

// The simulated generator's place in the device list the program makes with --demo.
inline int SimulatedDeviceIndex() {
    RecordingNotifier notifier;
    const auto engine = createRecordingEngine(AudioDeviceOptions{true, {}}, notifier);
    int index = 0;
    for (AudioDeviceInfo info; engine->recordDeviceInfo(index, info); ++index)
        if (info.name == SimulatedGeneratorName()) return index;
    return -1;
}

inline void RememberSimulatedGenerator(QSettings& stored) {
    stored.setValue(QStringLiteral("AudioInputIdx"), SimulatedDeviceIndex());
    stored.setValue(QStringLiteral("AudioInputName"), SimulatedGeneratorName());
}

}  // namespace ws
