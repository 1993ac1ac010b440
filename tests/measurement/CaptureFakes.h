// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <functional>
// Stand-ins for the main window's controls and message boxes, a scripted recording library, a
// recording device fed by hand and a sink that counts what a device delivers.
#include <gmock/gmock.h>

#include <QString>
#include <atomic>
#include <vector>

#include "common/Notifier.h"
#include "measurement/AudioCapture.h"
#include "measurement/CaptureControls.h"
#include "measurement/MeasurementState.h"
#include "measurement/audio/AudioLibrary.h"
#include "measurement/audio/DeviceSource.h"

namespace ws {

struct FakeStopSwitch final : StopSwitch {
    bool on = true;
    bool isChecked() const override { return on; }
    void setChecked(bool value) override { on = value; }
};

struct FakeTimer final : RefreshTimer {
    bool enabled = false;
    void setEnabled(bool value) override { enabled = value; }
    bool isEnabled() const override { return enabled; }
};

struct FakeGainSlider final : GainSlider {
    double level = 100.0;
    double value() const override { return level; }
};

// Records every message with the STOP switch and timer as they were while it was shown.
struct RecordingNotifier final : Notifier {
    struct Message {
        QString text;
        bool error;
        bool stopOn;
        bool timerEnabled;
    };
    const FakeStopSwitch* stop = nullptr;
    const FakeTimer* timer = nullptr;
    std::vector<Message> messages;
    // Runs while a message is shown, as a box's loop would run whatever comes meanwhile.
    std::function<void()> whileShown;

    void showWarning(const QString& text) override { record(text, false); }
    void showError(const QString& text) override { record(text, true); }
    void record(const QString& text, bool error) {
        if (whileShown) whileShown();
        messages.push_back({text, error, stop != nullptr && stop->on, timer != nullptr && timer->enabled});
    }
};

class MockAudioLibrary : public AudioLibrary {
public:
    MOCK_METHOD(std::uint32_t, version, (), (override));
    MOCK_METHOD(bool, recordDeviceInfo, (int device, AudioDeviceInfo& info), (override));
    MOCK_METHOD(bool, recordInit, (int device), (override));
    MOCK_METHOD(bool, recordSetInput, (int input, std::uint32_t flags, float volume), (override));
    MOCK_METHOD(bool, recordSetDevice, (int device), (override));
    MOCK_METHOD(std::uint32_t, recordStart, (int sampleRate, int channels, std::uint32_t flags), (override));
    MOCK_METHOD(int, channelSamples, (std::uint32_t channel, (std::array<std::int16_t, kSampleCount>& samples)), (override));
    MOCK_METHOD(int, channelSpectrum, (std::uint32_t channel, (std::array<float, kSpectrumBins>& magnitudes)), (override));
    MOCK_METHOD(std::uint32_t, channelLevel, (std::uint32_t channel), (override));
    MOCK_METHOD(int, errorCode, (), (override));
    MOCK_METHOD(bool, release, (), (override));
    MOCK_METHOD(std::uint64_t, channelPosition, (std::uint32_t channel), (override));
};

// A device the test feeds by hand. All probes of one engine share a count of open devices.
struct ProbeDevice final : DeviceSource {
    QString label;
    int& openDevices;
    bool opens = true;
    bool answers = true;  // false: a start that fails is one not answered in time
    int openDevicesAtStart = -1;
    SampleSink* sink = nullptr;

    ProbeDevice(QString name, int& open) : label(std::move(name)), openDevices(open) {}
    QString name() const override { return label; }
    bool unanswered() const override { return !answers; }
    std::chrono::milliseconds reportedLatency{0};
    std::chrono::milliseconds latency() const override { return reportedLatency; }
    bool start(SampleSink& s) override {
        openDevicesAtStart = openDevices;
        if (!opens) return false;
        sink = &s;
        ++openDevices;
        return true;
    }
    void stop() override {
        if (sink == nullptr) return;
        sink = nullptr;
        --openDevices;
    }
    void feed(float value, std::size_t count) {
        const std::vector<float> block(count, value);
        if (sink != nullptr) sink->write(block.data(), block.size());
    }
};

// Counts what a started device delivers on its thread, and the blocks that are not of
// kCaptureBlock samples.
struct CountingSink final : SampleSink {
    std::atomic<std::size_t> samples{0};
    std::atomic<std::size_t> otherBlocks{0};
    void write(const float*, std::size_t count) noexcept override { add(count); }
    void write(const std::int16_t*, std::size_t count) noexcept override { add(count); }
    void streamFailed() noexcept override {}
    void add(std::size_t count) noexcept {
        samples += count;
        if (count != kCaptureBlock) ++otherBlocks;
    }
};

// AudioCapture over library with the window's controls as plain values, remembering device
// (index and name).
struct FakeCapture {
    MeasurementState state;
    FakeStopSwitch stop;
    FakeTimer timer;
    FakeGainSlider gain;
    AudioCapture capture;
    FakeCapture(AudioLibrary& library, Notifier& notifier, int device, const QString& name)
        : capture(library, state, stop, timer, gain, notifier) {
        capture.AudioInputIdx = device;
        capture.AudioInputName = name;
    }
};

}  // namespace ws
