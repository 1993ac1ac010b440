// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one implementation of the recording library, for every kind of device. The device records
// into a RecordingRing on its own thread; every other call runs on the user-interface thread.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "measurement/Spectrum4096.h"
#include "measurement/audio/AudioLibrary.h"
#include "measurement/audio/DeviceSource.h"
#include "measurement/audio/RecordingRing.h"

namespace ws {

class RecordingEngine final : public AudioLibrary {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // A recording has stalled (its level reads as failed, kAudioErrorStreamStalled) when it
    // delivered no new sample for longer than its bursts explain: kBurstGap plus twice the
    // latency the device reports. Sound servers' network, Bluetooth and generated sources
    // deliver a second or two at a time, and a device's reported latency is how long its samples
    // may wait in buffers on the way.
    static constexpr std::chrono::milliseconds kBurstGap{3000};
    // The same before its first samples: a sound server may take more than a second to start
    // a source (PulseAudio's ALSA plugin takes 1 to 2 s).
    static constexpr std::chrono::milliseconds kFirstSamplesTimeout{5000};

    using DeviceLister = std::function<std::shared_ptr<DeviceListing>()>;
    // The devices in the order the library numbers them (0, 1, ...). clock tells the time that
    // stalls are measured in. lister, when given, lists the system's devices, which come before
    // devices; it is asked at once, and again by recordDevicesRefresh. watch, when given, tells
    // the sound server's sources, which come first of all, and are taken anew whenever it has
    // changed (recordDeviceList).
    explicit RecordingEngine(std::vector<std::unique_ptr<DeviceSource>> devices,
                             Clock clock = &std::chrono::steady_clock::now, DeviceLister lister = {},
                             std::unique_ptr<DeviceWatch> watch = {});
    // Stops the recording.
    ~RecordingEngine() override;
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    std::uint32_t version() override;
    bool recordDeviceInfo(int device, AudioDeviceInfo& info) override;
    bool recordInit(int device) override;
    bool recordSetInput(int input, std::uint32_t flags, float volume) override;
    bool recordSetDevice(int device) override;
    std::uint32_t recordStart(int sampleRate, int channels, std::uint32_t flags) override;
    int channelSamples(std::uint32_t channel, std::array<std::int16_t, kSampleCount>& samples) override;
    int channelSpectrum(std::uint32_t channel, std::array<float, kSpectrumBins>& magnitudes) override;
    std::uint32_t channelLevel(std::uint32_t channel) override;
    int errorCode() override;
    bool release() override;
    std::uint64_t channelPosition(std::uint32_t channel) override;
    bool recordDevicesRefresh() override;
    DeviceListState recordDeviceList(int& changes) override;
    // Waits at most limit for a listing under way to answer, and takes it. Start-up and tools.
    void waitForDeviceList(std::chrono::milliseconds limit);

private:
    struct Device {
        std::unique_ptr<DeviceSource> source;
        bool initialised = false;
        bool inputOn = true;
        float volume = 1.0f;
        float gain() const { return inputOn ? volume : 0.0f; }
    };

    bool fail(AudioErrorCode code);
    bool isDevice(int device) const;
    bool isRecordingChannel(std::uint32_t channel);
    void stopRecording();
    // Lets the recording device deliver what has come due, before a read.
    void deliverDue();
    // Reads the newest samples into block_.
    void takeBlock();
    // block_ when owed (then no longer), else the newest samples.
    const std::array<std::int16_t, kSampleCount>& blockFor(bool& owed);
    // Whether the recording has delivered nothing new for longer than kBurstGap and its latency
    // explain (kFirstSamplesTimeout after its start), as seen from the calls that ask for its level.
    bool stalled();

    // Starts a listing of the system's devices.
    void startListing();
    // Puts the listed system devices in place of the earlier ones.
    void takeListing();
    // Puts the watch's devices in place of the earlier ones; a device that is still there keeps
    // its place in the engine (and its recording), one that went is stopped.
    void takeWatched();
    // Puts found in place of count devices from first; the recording and current devices are
    // followed to their new numbers, or become none when they were replaced.
    void replaceDevices(std::size_t first, std::size_t count, std::vector<Device> found, const DeviceSource* recording,
                        const DeviceSource* current);
    const DeviceSource* sourceOf(int device) const;
    bool isSystemDevice(int device) const;

    std::vector<Device> devices_;
    DeviceLister lister_;
    std::unique_ptr<DeviceWatch> watch_;
    int watchGeneration_ = 0;
    std::size_t watchedDevices_ = 0;            // the first devices_, those watch_ tells
    std::size_t systemDevices_ = 0;             // the devices_ after them, those lister_ found
    std::shared_ptr<DeviceListing> listing_;    // under way
    std::chrono::steady_clock::time_point listingSince_;
    int listChanges_ = 0;
    int current_ = -1;           // the device initialised or selected last
    int recording_ = -1;         // the device now recording
    std::uint32_t channel_ = 0;  // its channel handle, 0 while none records
    std::uint32_t lastHandle_ = 0;
    int errorCode_ = kAudioOk;
    RecordingRing ring_;
    Clock clock_;
    std::uint64_t lastWritten_ = 0;                       // ring_.writtenCount() when last seen
    std::chrono::steady_clock::time_point lastDelivery_;  // when it was last seen to grow
    Spectrum4096 spectrum_;
    // The block channelSamples read last: the first spectrum and level asked after it describe
    // it, so that one tick's samples, spectrum and level come from the same samples.
    std::array<std::int16_t, kSampleCount> block_{};
    bool spectrumOfBlock_ = false;  // the spectrum of block_ was not asked for yet
    bool levelOfBlock_ = false;     // nor its level
    std::array<std::int16_t, kSampleCount> newest_{};  // read for a spectrum or level asked again
    std::uint64_t samplesEnd_ = 0;  // ring_.writtenCount() at the newest sample channelSamples gave
};

}  // namespace ws
