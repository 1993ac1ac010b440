// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acquisition tick on a generator's samples, stepped by the test as the measuring tool steps
// a recording: a stepped device on a recording engine at the designed input volume (0.8), STOP
// off, and the whole tick with the default table.
#include <QImage>
#include <memory>
#include <vector>

#include "tests/measurement/CaptureFakes.h"

#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/CaptureStep.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "table/LevelTable.h"

namespace ws {

struct SteppedTick {
    explicit SteppedTick(std::unique_ptr<SampleGenerator> generator)
        : engine([this, &generator] {
              auto device = std::make_unique<SteppedDevice>(QStringLiteral("stepped"), std::move(generator));
              input = device.get();
              std::vector<std::unique_ptr<DeviceSource>> devices;
              devices.push_back(std::move(device));
              return devices;
          }()) {
        table.resetToDefault();
        state.SelectedTonewheel = 1;
        engine.recordInit(0);
        engine.recordSetInput(kMasterInput, kInputOn, 0.8f);
        state.RecordChannel = engine.recordStart(kSampleRate, kRecordChannels, kRecordFlags);
        stop.on = false;
        cycle.CaptureAndDrawScope = [this] { step.CaptureAndDrawScope(); };
    }

    // Delivers samples more samples and runs one tick.
    void tick(std::size_t samples) {
        input->advance(samples);
        cycle.TimerRefreshTimer(Controls{});
    }

    MeasurementState state;
    LevelTable table{state};
    FakeStopSwitch stop;
    RecordingNotifier notifier;
    SteppedDevice* input = nullptr;  // owned by engine
    RecordingEngine engine;
    QImage scopeBitmap = makeViewBitmap(258, 180);
    QImage spectrumBitmap = makeViewBitmap(483, 238);
    CaptureStep step{engine, state, stop, notifier, scopeBitmap};
    AcquisitionCycle cycle{state, table, spectrumBitmap};
};

}  // namespace ws
