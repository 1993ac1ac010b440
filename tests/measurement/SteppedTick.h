// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The acquisition tick on a generator's samples, stepped by the test as the measuring tool steps
// a recording: a measuring session over a stepped device at the designed input volume (0.8),
// STOP off, and the whole tick with the default table.
#include <memory>
#include <vector>

#include "tests/measurement/CaptureFakes.h"

#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "session/MeasuringSession.h"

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
        session.resetTable();
        session.setViewSizes(QSize(), kDesignedScopeSize, kDesignedSpectrumSize);
        engine.recordInit(0);
        engine.recordSetInput(kMasterInput, kInputOn, 0.8f);
        state.RecordChannel = engine.recordStart(kSampleRate, kRecordChannels, kRecordFlags);
        stop.on = false;
        timer.enabled = true;
    }

    // Delivers samples more samples and runs one tick.
    void tick(std::size_t samples) {
        input->advance(samples);
        session.tick(Controls{});
        session.afterTick();
    }

    FakeStopSwitch stop;
    FakeTimer timer;
    FakeGainSlider gain;
    RecordingNotifier notifier;
    SteppedDevice* input = nullptr;  // owned by engine
    RecordingEngine engine;
    MeasuringSession session{engine, {stop, timer, gain}, notifier};
    MeasurementState& state = session.state();
    LevelTable& table = session.table();
};

}  // namespace ws
