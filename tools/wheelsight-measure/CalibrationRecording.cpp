// SPDX-License-Identifier: GPL-3.0-or-later
#include "CalibrationRecording.h"

#include <cmath>

#include "measurement/CaptureControls.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingEngine.h"
#include "measurement/audio/RecordingFile.h"

namespace ws {

namespace {

// Plays a calibration recording through a one-device recording engine and takes one block per 60
// ms step. The device is stepped by hand, so each block is read right after its own samples have
// been fed in.
constexpr std::size_t kSamplesPerTick = 2646;  // 60 ms at 44100 per second
constexpr std::size_t kLeadIn = kSampleRate / 2;  // a generator switched on settles meanwhile

}  // namespace

std::optional<std::vector<CalibrationBlock>> CalibrationBlocks(const QString& path, int channel, double inputGain, QString& error) {
    auto recording = RecordingFile::open(path, channel, false, error);
    if (!recording) return std::nullopt;
    auto device = std::make_unique<SteppedDevice>(path, std::move(recording));
    // The engine takes ownership of the device next. This reference stays good because moving the
    // pointer leaves the object where it is.
    SteppedDevice& input = *device;
    std::vector<std::unique_ptr<DeviceSource>> devices;
    devices.push_back(std::move(device));
    RecordingEngine engine(std::move(devices));
    engine.recordInit(0);
    engine.recordSetInput(kMasterInput, kInputOn, static_cast<float>(inputGain / kFullInputGain));
    const std::uint32_t handle = engine.recordStart(kSampleRate, kRecordChannels, kRecordFlags);
    input.advance(kLeadIn);
    std::vector<CalibrationBlock> blocks;
    // For 2 s this is 88200 / 2646 = 33.3, rounded to 33 ticks and so 33 blocks.
    const auto ticks = static_cast<int>(std::lround(kCalibrationSeconds * kSampleRate / kSamplesPerTick));
    for (int tick = 0; tick < ticks; ++tick) {
        input.advance(kSamplesPerTick);
        CalibrationBlock block{};
        engine.channelSamples(handle, block);
        blocks.push_back(block);
    }
    return blocks;
}

}  // namespace ws
