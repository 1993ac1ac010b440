// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/RecordingEngine.h"

#include "measurement/audio/DeviceCalls.h"

namespace ws {

namespace {

constexpr int kDataBytes = 8192;            // 4096 samples of 2 bytes, 2048 magnitudes of 4

}  // namespace

RecordingEngine::RecordingEngine(std::vector<std::unique_ptr<DeviceSource>> devices, Clock clock, DeviceLister lister)
    : lister_(std::move(lister)), clock_(std::move(clock)) {
    devices_.reserve(devices.size());
    for (auto& source : devices) devices_.push_back(Device{std::move(source)});
    if (lister_) startListing();
}

void RecordingEngine::startListing() {
    listing_ = lister_();
    listingSince_ = std::chrono::steady_clock::now();
}

void RecordingEngine::takeListing() {
    std::vector<std::unique_ptr<DeviceSource>> found = listing_->take();
    listing_.reset();
    const auto renumbered = [&](int device) {
        if (device < 0) return -1;
        if (static_cast<std::size_t>(device) < systemDevices_) return -1;
        return device - static_cast<int>(systemDevices_) + static_cast<int>(found.size());
    };
    // No system device records while a listing runs (recordStart refuses it).
    recording_ = renumbered(recording_);
    current_ = renumbered(current_);
    std::vector<Device> devices;
    devices.reserve(found.size() + devices_.size() - systemDevices_);
    for (auto& source : found) devices.push_back(Device{std::move(source)});
    for (std::size_t i = systemDevices_; i < devices_.size(); ++i) devices.push_back(std::move(devices_[i]));
    systemDevices_ = found.size();
    devices_ = std::move(devices);
    ++listChanges_;
}

bool RecordingEngine::recordDevicesRefresh() {
    if (!lister_ || listing_) return false;
    if (recording_ >= 0 && static_cast<std::size_t>(recording_) < systemDevices_) return false;
    startListing();
    return true;
}

DeviceListState RecordingEngine::recordDeviceList(int& changes) {
    if (listing_ && listing_->answered()) takeListing();
    changes = listChanges_;
    if (!listing_) return DeviceListState::Current;
    return std::chrono::steady_clock::now() - listingSince_ > kDeviceCallLimit ? DeviceListState::NotAnswering : DeviceListState::Reading;
}

void RecordingEngine::waitForDeviceList(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (listing_ && !listing_->answered() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (listing_ && listing_->answered()) takeListing();
}

RecordingEngine::~RecordingEngine() { stopRecording(); }

bool RecordingEngine::fail(AudioErrorCode code) {
    errorCode_ = code;
    return false;
}

bool RecordingEngine::isDevice(int device) const {
    return device >= 0 && static_cast<std::size_t>(device) < devices_.size();
}

bool RecordingEngine::isRecordingChannel(std::uint32_t channel) {
    if (channel != 0 && channel == channel_) return true;
    return fail(kAudioErrorHandle);
}

void RecordingEngine::stopRecording() {
    if (recording_ >= 0) devices_[static_cast<std::size_t>(recording_)].source->stop();
    recording_ = -1;
    channel_ = 0;
}

std::uint32_t RecordingEngine::version() { return kAudioLibraryVersion; }

bool RecordingEngine::recordDeviceInfo(int device, AudioDeviceInfo& info) {
    if (!isDevice(device)) return fail(kAudioErrorNoDevice);
    const DeviceSource& source = *devices_[static_cast<std::size_t>(device)].source;
    info.name = source.name();
    info.sampleRate = source.sampleRate();
    info.notice = source.notice();
    return true;
}

bool RecordingEngine::recordInit(int device) {
    if (!isDevice(device)) return fail(kAudioErrorNoDevice);
    devices_[static_cast<std::size_t>(device)].initialised = true;
    current_ = device;
    return true;
}

bool RecordingEngine::recordSetDevice(int device) {
    if (!isDevice(device)) return fail(kAudioErrorNoDevice);
    if (!devices_[static_cast<std::size_t>(device)].initialised) return fail(kAudioErrorNotInitialised);
    current_ = device;
    return true;
}

bool RecordingEngine::recordSetInput(int input, std::uint32_t flags, float volume) {
    if (current_ < 0) return fail(kAudioErrorNotInitialised);
    if (input != 0 && input != kMasterInput) return fail(kAudioErrorNoInput);
    const bool volumeValid = volume == kVolumeUnchanged || (volume >= 0.0f && volume <= 1.0f);
    const bool flagsValid = flags == kInputVolumeOnly || flags == kInputOn || flags == kInputOff;
    if (!volumeValid || !flagsValid) return fail(kAudioErrorParameter);
    Device& device = devices_[static_cast<std::size_t>(current_)];
    if (flags == kInputOn) device.inputOn = true;
    if (flags == kInputOff) device.inputOn = false;
    if (volume != kVolumeUnchanged) device.volume = volume;
    if (current_ == recording_) ring_.setGain(device.gain());
    return true;
}

std::uint32_t RecordingEngine::recordStart(int sampleRate, int channels, std::uint32_t flags) {
    if (current_ < 0) return fail(kAudioErrorNotInitialised);
    if (sampleRate != kSampleRate || channels != kRecordChannels || flags != kRecordFlags) return fail(kAudioErrorFormat);
    // A listing under way ends the PortAudio session the system devices belong to.
    if (listing_ && static_cast<std::size_t>(current_) < systemDevices_) return fail(kAudioErrorListing);
    stopRecording();
    Device& device = devices_[static_cast<std::size_t>(current_)];
    ring_.reset();
    ring_.setGain(device.gain());
    if (!device.source->start(ring_)) return fail(device.source->unanswered() ? kAudioErrorNotAnswering : kAudioErrorDeviceOpen);
    recording_ = current_;
    lastWritten_ = 0;
    samplesEnd_ = 0;
    lastDelivery_ = clock_();
    if (++lastHandle_ == 0) ++lastHandle_;
    channel_ = lastHandle_;
    spectrumOfBlock_ = false;
    levelOfBlock_ = false;
    return channel_;
}

void RecordingEngine::deliverDue() {
    if (recording_ >= 0) devices_[static_cast<std::size_t>(recording_)].source->deliverDue();
}

int RecordingEngine::channelSamples(std::uint32_t channel, std::array<std::int16_t, kSampleCount>& samples) {
    if (!isRecordingChannel(channel)) return -1;
    takeBlock();
    samples = block_;
    return kDataBytes;
}

void RecordingEngine::takeBlock() {
    deliverDue();
    samplesEnd_ = ring_.newest(block_.data(), block_.size());
    spectrumOfBlock_ = true;
    levelOfBlock_ = true;
}

const std::array<std::int16_t, kSampleCount>& RecordingEngine::blockFor(bool& owed) {
    if (owed) {
        owed = false;
        return block_;
    }
    deliverDue();
    ring_.newest(newest_.data(), newest_.size());
    return newest_;
}

int RecordingEngine::channelSpectrum(std::uint32_t channel, std::array<float, kSpectrumBins>& magnitudes) {
    if (!isRecordingChannel(channel)) return -1;
    spectrum_.compute(blockFor(spectrumOfBlock_), magnitudes);
    return kDataBytes;
}

std::uint32_t RecordingEngine::channelLevel(std::uint32_t channel) {
    if (!isRecordingChannel(channel)) return kLevelFailed;
    deliverDue();
    if (ring_.failed()) {
        fail(kAudioErrorStreamFailed);
        return kLevelFailed;
    }
    if (stalled()) {
        fail(kAudioErrorStreamStalled);
        return kLevelFailed;
    }
    const auto& block = blockFor(levelOfBlock_);
    int peak = 0;
    for (auto sample = block.end() - kLevelSamples; sample != block.end(); ++sample)
        peak = std::max(peak, std::abs(static_cast<int>(*sample)));
    return static_cast<std::uint32_t>(peak);
}

bool RecordingEngine::stalled() {
    const std::uint64_t written = ring_.writtenCount();
    const auto now = clock_();
    if (written != lastWritten_) {
        lastWritten_ = written;
        lastDelivery_ = now;
        return false;
    }
    if (written == 0) return now - lastDelivery_ >= kFirstSamplesTimeout;
    return now - lastDelivery_ > kBurstGap + 2 * devices_[static_cast<std::size_t>(recording_)].source->latency();
}

std::uint64_t RecordingEngine::channelPosition(std::uint32_t channel) {
    return isRecordingChannel(channel) ? samplesEnd_ : 0;
}

int RecordingEngine::errorCode() { return errorCode_; }

bool RecordingEngine::release() {
    stopRecording();
    for (Device& device : devices_) device.initialised = false;
    current_ = -1;
    return true;
}

}  // namespace ws
