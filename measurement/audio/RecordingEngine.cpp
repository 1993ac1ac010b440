// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/RecordingEngine.h"

#include "measurement/audio/DeviceCalls.h"

namespace ws {

namespace {

// Keeps a numbered list of recording devices, records from one of them into a ring buffer and
// answers reads of its samples, spectrum and level. The list holds the watch's devices first, then
// those of the system listing, then those given at construction; both leading ranges are replaced
// as news comes, and the current and recording numbers follow their devices. A device is
// initialised, then started, which yields a channel handle that the reads must present. Reading
// the samples fixes a block that the next spectrum and level reads share. Failures leave an error
// code behind.
constexpr int kDataBytes = 8192;            // 4096 samples of 2 bytes, 2048 magnitudes of 4

}  // namespace

RecordingEngine::RecordingEngine(std::vector<std::unique_ptr<DeviceSource>> devices, Clock clock, DeviceLister lister,
                                 std::unique_ptr<DeviceWatch> watch)
    : lister_(std::move(lister)), watch_(std::move(watch)), clock_(std::move(clock)) {
    // The given devices go in first; takeWatched and takeListing later insert theirs in front of
    // them.
    devices_.reserve(devices.size());
    for (auto& source : devices) devices_.push_back(Device{std::move(source)});
    if (watch_) takeWatched();
    if (lister_) startListing();
}

void RecordingEngine::startListing() {
    listing_ = lister_();
    listingSince_ = std::chrono::steady_clock::now();
}

const DeviceSource* RecordingEngine::sourceOf(int device) const {
    return isDevice(device) ? devices_[static_cast<std::size_t>(device)].source.get() : nullptr;
}

// Replaces the count devices from first on with found and numbers the list anew. recording and
// current are compared as addresses and not dereferenced, since their device may be among those
// dropped; the caller must get them before it moves anything out of devices_. The devices in found
// exist before the old ones are destroyed, so none can have a dropped device's address.
void RecordingEngine::replaceDevices(std::size_t first, std::size_t count, std::vector<Device> found,
                                     const DeviceSource* recording, const DeviceSource* current) {
    std::vector<Device> devices;
    devices.reserve(devices_.size() - count + found.size());
    for (std::size_t i = 0; i < first; ++i) devices.push_back(std::move(devices_[i]));
    for (Device& device : found) devices.push_back(std::move(device));
    for (std::size_t i = first + count; i < devices_.size(); ++i) devices.push_back(std::move(devices_[i]));
    devices_ = std::move(devices);
    const auto numberOf = [this](const DeviceSource* source) {
        for (std::size_t i = 0; i < devices_.size(); ++i)
            if (devices_[i].source.get() == source) return static_cast<int>(i);
        return -1;
    };
    recording_ = recording != nullptr ? numberOf(recording) : -1;
    current_ = current != nullptr ? numberOf(current) : -1;
    // The handle of a recording whose device is gone must not pass isRecordingChannel any more.
    if (recording_ < 0) channel_ = 0;
    ++listChanges_;
}

void RecordingEngine::takeListing() {
    std::vector<std::unique_ptr<DeviceSource>> found = listing_->take();
    listing_.reset();
    std::vector<Device> devices;
    devices.reserve(found.size());
    for (auto& source : found) devices.push_back(Device{std::move(source)});
    // No system device records while a listing runs (recordStart refuses it).
    const std::size_t count = devices.size();
    // The system devices start right behind the watched ones. Both sourceOf calls read the old
    // numbers before the list changes.
    replaceDevices(watchedDevices_, systemDevices_, std::move(devices), sourceOf(recording_), sourceOf(current_));
    systemDevices_ = count;
}

void RecordingEngine::takeWatched() {
    // Read before the devices are: a change that comes in between leaves the numbers different,
    // and the list is taken once more instead of the change being missed.
    watchGeneration_ = watch_->generation();
    const DeviceSource* recording = sourceOf(recording_);
    const DeviceSource* current = sourceOf(current_);
    std::vector<Device> devices;
    for (auto& source : watch_->devices()) {
        Device device{std::move(source)};
        // A device known by the same id and name keeps its old entry, with its running recording,
        // volume and initialised state. An entry already moved out has a null source and is
        // skipped, so two new sources cannot claim the same one.
        for (std::size_t i = 0; i < watchedDevices_; ++i) {
            Device& before = devices_[i];
            if (before.source && before.source->id() == device.source->id() && before.source->name() == device.source->name()) {
                device = std::move(before);
                break;
            }
        }
        devices.push_back(std::move(device));
    }
    // A source that went away ends its recording; the device is gone with it. (Those kept were
    // moved out above.)
    if (recording_ >= 0 && static_cast<std::size_t>(recording_) < watchedDevices_ && devices_[static_cast<std::size_t>(recording_)].source) {
        // Must come before replaceDevices, which destroys the old source and changes the numbers
        // stopRecording goes by.
        stopRecording();
        recording = nullptr;
    }
    const std::size_t count = devices.size();
    replaceDevices(0, watchedDevices_, std::move(devices), recording, current);
    watchedDevices_ = count;
}

// With 2 watched and 3 system devices these are numbers 2 to 4. False for -1, so callers may pass
// recording_ or current_ unchecked.
bool RecordingEngine::isSystemDevice(int device) const {
    return device >= static_cast<int>(watchedDevices_) && device < static_cast<int>(watchedDevices_ + systemDevices_);
}

bool RecordingEngine::recordDevicesRefresh() {
    if (!lister_ || listing_) return false;
    // A new listing ends the PortAudio session the running stream belongs to.
    if (isSystemDevice(recording_)) return false;
    startListing();
    return true;
}

// Called repeatedly, this is where finished listings and watch changes enter the list, so device
// numbers may differ after it; changes tells the caller. A listing reported as NotAnswering is
// kept, and still taken if it answers later.
DeviceListState RecordingEngine::recordDeviceList(int& changes) {
    if (listing_ && listing_->answered()) takeListing();
    if (watch_ && watch_->generation() != watchGeneration_) takeWatched();
    changes = listChanges_;
    if (!listing_) return DeviceListState::Current;
    return std::chrono::steady_clock::now() - listingSince_ > kDeviceCallLimit ? DeviceListState::NotAnswering : DeviceListState::Reading;
}

// Looks every 5 ms and returns early once both have come. What has not come by the limit is left
// for recordDeviceList to take.
void RecordingEngine::waitForDeviceList(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    const auto waiting = [this] { return (listing_ && !listing_->answered()) || (watch_ && !watch_->settled()); };
    while (waiting() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (listing_ && listing_->answered()) takeListing();
    if (watch_ && watch_->generation() != watchGeneration_) takeWatched();
}

// The device writes into ring_, a member, so it must stop before the members are destroyed.
RecordingEngine::~RecordingEngine() { stopRecording(); }

// Returns false so that a caller can fail in one statement. The code stays until the next failure;
// a call that succeeds does not clear it.
bool RecordingEngine::fail(AudioErrorCode code) {
    errorCode_ = code;
    return false;
}

bool RecordingEngine::isDevice(int device) const {
    return device >= 0 && static_cast<std::size_t>(device) < devices_.size();
}

// channel_ is nonzero only while recording_ names a device, so what runs after this check may
// index devices_ with recording_.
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
    info.id = source.id();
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
    // Checked before anything is set, so a refused call changes neither the switch nor the volume.
    if (!volumeValid || !flagsValid) return fail(kAudioErrorParameter);
    Device& device = devices_[static_cast<std::size_t>(current_)];
    if (flags == kInputOn) device.inputOn = true;
    if (flags == kInputOff) device.inputOn = false;
    if (volume != kVolumeUnchanged) device.volume = volume;
    // A running recording takes the new gain at once; for another device recordStart sets it.
    if (current_ == recording_) ring_.setGain(device.gain());
    return true;
}

// Returns the new channel handle, or 0 on failure. From stopRecording on, the earlier recording is
// over even when the new device does not start.
std::uint32_t RecordingEngine::recordStart(int sampleRate, int channels, std::uint32_t flags) {
    if (current_ < 0) return fail(kAudioErrorNotInitialised);
    if (sampleRate != kSampleRate || channels != kRecordChannels || flags != kRecordFlags) return fail(kAudioErrorFormat);
    // A listing under way ends the PortAudio session the system devices belong to.
    if (listing_ && isSystemDevice(current_)) return fail(kAudioErrorListing);
    stopRecording();
    Device& device = devices_[static_cast<std::size_t>(current_)];
    // The ring is made ready before the start, because the device may write from its own thread as
    // soon as it runs.
    ring_.reset();
    ring_.setGain(device.gain());
    if (!device.source->start(ring_)) return fail(device.source->unanswered() ? kAudioErrorNotAnswering : kAudioErrorDeviceOpen);
    recording_ = current_;
    lastWritten_ = 0;
    samplesEnd_ = 0;
    lastDelivery_ = clock_();
    // Handles differ from one recording to the next, so an old one is refused; 0 is skipped on
    // wrap-around because it means failure.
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

// Gives block_ once after each takeBlock, then the newest samples. After channelSamples, the first
// channelSpectrum and the first channelLevel see the same block; a second channelSpectrum reads
// anew, into newest_, so that block_ stays intact for a level still owed.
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
    // Delivered before the stall check, so that a device without its own thread counts as alive
    // when samples were due.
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
    // The peak covers the last kLevelSamples of the block. Widened to int first: the magnitude of
    // -32768 does not fit 16 bits.
    for (auto sample = block.end() - kLevelSamples; sample != block.end(); ++sample)
        peak = std::max(peak, std::abs(static_cast<int>(*sample)));
    return static_cast<std::uint32_t>(peak);
}

// Time counts from the last call that saw the written count change, or from recordStart before any
// samples. Once samples have come, the allowed gap grows with the device's latency: 100 ms of it
// adds 200 ms.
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

// The position belongs to the block channelSamples returned last; spectrum and level reads do not
// move it. 0 before the first block, and also for a wrong handle, which sets the error code.
std::uint64_t RecordingEngine::channelPosition(std::uint32_t channel) {
    return isRecordingChannel(channel) ? samplesEnd_ : 0;
}

int RecordingEngine::errorCode() { return errorCode_; }

// The devices stay listed, but each needs recordInit again before it can be chosen or started.
bool RecordingEngine::release() {
    stopRecording();
    for (Device& device : devices_) device.initialised = false;
    current_ = -1;
    return true;
}

}  // namespace ws
