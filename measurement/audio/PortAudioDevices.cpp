// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/PortAudioDevices.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <portaudio.h>
#include <thread>
#include <vector>

#include "measurement/MeasurementState.h"
#include "measurement/audio/DeviceCalls.h"
#include "measurement/audio/SampleRateConverter.h"
#include "measurement/audio/StderrCapture.h"

namespace ws {

// One open stream: shared by the device, the device thread's calls and PortAudio's callbacks
// (through a plain pointer, valid while the stream is open), so that a call left behind on the
// device thread finds it whenever it returns.
struct PortAudioStream {
    SampleSink* sink = nullptr;
    PaStream* stream = nullptr;  // device thread
    // For a device at another rate: made before the stream opens, used only by its callback.
    std::unique_ptr<SampleRateConverter> converter;
    std::vector<float> converterInput;
    // The callback writes into sink only while stopping is false. stop sets it and then waits
    // while the callback is inside (a callback never blocks), so that no sample reaches the sink
    // once stop returned, even when the stream itself is not closed yet.
    std::atomic<bool> stopping{false};
    std::atomic<bool> inCallback{false};
    // 0 while its opening runs, 1 once it returned in time, 2 when the caller stopped waiting:
    // then the opening closes what it opened.
    std::atomic<int> opening{0};
    // The input latency PortAudio reports once the stream runs, in milliseconds.
    std::atomic<int> latencyMs{0};

    // PortAudio's thread.
    void record(const std::int16_t* samples, std::size_t count) noexcept;
};

namespace {

constexpr double kCaptureBufferSeconds = 0.4;
// Rates tried, in this order, for a device that offers neither 44100 nor its default rate.
constexpr int kOtherRates[] = {48000, 96000, 88200, 32000};
// Devices deliver 20 ms a block at any rate, as kCaptureBlock is at 44100.
constexpr int kBlocksPerSecond = kSampleRate / static_cast<int>(kCaptureBlock);
constexpr int kOpened = 1, kAbandoned = 2;

// The rate the device is opened at: 44100 when it is offered, else the device's default rate,
// else one of kOtherRates; 0 when it offers none of them. Device thread.
int ChooseRate(const PaStreamParameters& input, const PaDeviceInfo& info) {
    const auto offered = [&input](int rate) {
        return SampleRateConverter::accepts(rate) && Pa_IsFormatSupported(&input, nullptr, rate) == paFormatIsSupported;
    };
    if (offered(kSampleRate)) return kSampleRate;
    const int defaultRate = static_cast<int>(std::lround(info.defaultSampleRate));
    if (offered(defaultRate)) return defaultRate;
    for (int rate : kOtherRates)
        if (offered(rate)) return rate;
    return 0;
}

// PortAudio calls these on its own thread.
int RecordCallback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* stream) {
    auto* self = static_cast<PortAudioStream*>(stream);
    self->inCallback.store(true);
    if (input != nullptr && !self->stopping.load()) self->record(static_cast<const std::int16_t*>(input), frames);
    self->inCallback.store(false);
    return paContinue;
}

// The stream went inactive: when nobody stopped it, it failed.
void FinishedCallback(void* stream) {
    auto* self = static_cast<PortAudioStream*>(stream);
    self->inCallback.store(true);
    if (!self->stopping.load()) self->sink->streamFailed();
    self->inCallback.store(false);
}

// Device thread.
void CloseStream(PortAudioStream& stream) {
    if (stream.stream == nullptr) return;
    const StderrCapture closing;
    Pa_AbortStream(stream.stream);
    Pa_CloseStream(stream.stream);
    stream.stream = nullptr;
}

// Opens and starts device index for stream at the rate ChooseRate picks; false when it cannot.
// Device thread.
bool OpenStream(PortAudioStream& stream, int index, std::atomic<int>& sampleRate) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (info == nullptr) return false;
    PaStreamParameters input{};
    input.device = index;
    input.channelCount = 1;
    input.sampleFormat = paInt16;
    // Blocks of 20 ms in a host buffer of several of them. A recording is read as each block
    // completes, so the larger buffer delays nothing; a buffer of about one block makes the
    // ALSA and PulseAudio layers wake up several times per block (400 against 70 thread switches
    // a second on a PulseAudio source, and 3 to 5 % of a core against under 1 %).
    input.suggestedLatency = std::max(kCaptureBufferSeconds, info->defaultLowInputLatency);
    // The libraries' own words are kept for a device that does not start, which the program
    // then reports.
    StderrCapture opening;
    const int rate = ChooseRate(input, *info);
    if (rate == 0) {
        opening.passOn();
        return false;
    }
    const auto block = static_cast<std::size_t>(std::max(1, rate / kBlocksPerSecond));
    if (rate != kSampleRate) {
        stream.converter = std::make_unique<SampleRateConverter>(rate, block);
        stream.converterInput.assign(block, 0.0f);
    }
    sampleRate.store(rate);
    PaStream* opened = nullptr;
    if (Pa_OpenStream(&opened, &input, nullptr, rate, block, paNoFlag, &RecordCallback, &stream) != paNoError) {
        opening.passOn();
        return false;
    }
    stream.stream = opened;
    if (Pa_SetStreamFinishedCallback(opened, &FinishedCallback) != paNoError || Pa_StartStream(opened) != paNoError) {
        stream.stopping.store(true);
        CloseStream(stream);
        opening.passOn();
        return false;
    }
    if (const PaStreamInfo* running = Pa_GetStreamInfo(opened)) stream.latencyMs.store(static_cast<int>(std::lround(running->inputLatency * 1000.0)));
    return true;
}

// Keeps what a device call that did not return may still use until the process ends.
// User-interface thread.
void KeepForGood(std::shared_ptr<void> object) {
    static auto* const kept = new std::vector<std::shared_ptr<void>>;
    kept->push_back(std::move(object));
}

// PortAudio ends on the device thread when the session's last holder lets go of it there,
// whenever that thread comes to it: ending PortAudio may wait for a sound server that hangs.
void ReleaseOnDeviceThread(std::shared_ptr<PortAudioSession> session) {
    if (!session) return;
    DeviceCalls::post([held = std::move(session)]() mutable { held.reset(); });
}

}  // namespace

void PortAudioStream::record(const std::int16_t* samples, std::size_t count) noexcept {
    if (!converter) {
        sink->write(samples, count);
        return;
    }
    while (count > 0) {
        const std::size_t n = std::min(count, converterInput.size());
        for (std::size_t i = 0; i < n; ++i) converterInput[i] = static_cast<float>(samples[i]) / 32768.0f;
        const std::span<const float> converted = converter->convert(converterInput.data(), n);
        if (!converted.empty()) sink->write(converted.data(), converted.size());
        samples += n;
        count -= n;
    }
}

PortAudioSession::PortAudioSession() {
    StderrCapture probing;
    initialised_ = Pa_Initialize() == paNoError;
    if (!initialised_) probing.passOn();
}

PortAudioSession::~PortAudioSession() { end(); }

void PortAudioSession::end() {
    if (!initialised_.exchange(false)) return;
    const StderrCapture closing;
    Pa_Terminate();
}

PortAudioDevice::PortAudioDevice(std::shared_ptr<PortAudioSession> session, int index, QString name)
    : session_(std::move(session)), index_(index), name_(std::move(name)) {}

PortAudioDevice::~PortAudioDevice() {
    stop();
    ReleaseOnDeviceThread(std::move(session_));
}

bool PortAudioDevice::start(SampleSink& sink) {
    stop();
    unanswered_ = false;
    auto stream = std::make_shared<PortAudioStream>();
    stream->sink = &sink;
    auto opened = std::make_shared<std::atomic<bool>>(false);
    const bool answered = DeviceCalls::run([stream, opened, session = session_, index = index_, sampleRate = sampleRate_] {
        // A later listing has initialised PortAudio anew, and index may name another device now.
        opened->store(session->initialised() && OpenStream(*stream, index, *sampleRate));
        int running = 0;
        if (!stream->opening.compare_exchange_strong(running, kOpened)) CloseStream(*stream);
    });
    if (!answered) {
        // Whatever the opening still opens is never heard, and closed by the opening itself.
        stream->stopping.store(true);
        int running = 0;
        if (stream->opening.compare_exchange_strong(running, kAbandoned)) {
            unanswered_ = true;
            return false;
        }
        // It returned in time after all.
        stream->stopping.store(false);
    }
    if (!opened->load()) return false;
    stream_ = std::move(stream);
    return true;
}

std::chrono::milliseconds PortAudioDevice::latency() const { return std::chrono::milliseconds(stream_ ? stream_->latencyMs.load() : 0); }

void PortAudioDevice::stop() {
    if (!stream_) return;
    const std::shared_ptr<PortAudioStream> stream = std::move(stream_);
    stream->stopping.store(true);
    while (stream->inCallback.load()) std::this_thread::yield();
    // A stream the device thread does not close in time may stay open, with PortAudio holding
    // a pointer to it.
    if (!DeviceCalls::run([stream] { CloseStream(*stream); })) KeepForGood(stream);
}

std::vector<int> SoundServerFirstOrder(const QStringList& names) {
    const auto group = [](const QString& name) {
        if (name == QLatin1String("default") || name == QLatin1String("pulse") || name == QLatin1String("pipewire")) return 0;
        if (name.startsWith(QLatin1String("hw:")) || name.contains(QLatin1String("(hw:"))) return 2;
        return 1;
    };
    std::vector<int> order(static_cast<std::size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return group(names[a]) < group(names[b]); });
    return order;
}

namespace {

class PortAudioListing final : public DeviceListing {
public:
    PortAudioListing() {
        // Made, filled and let go of on the device thread.
        auto found = std::make_shared<Found>();
        found_ = found;
        answered_ = DeviceCalls::post([found] {
            // The session of the listing before, for as long as this one runs: on the device
            // thread alone, and never destroyed, as that thread is not: destroyed at the process's
            // exit on the main thread, it would race with a listing the device thread still runs.
            static auto* const latest = new std::weak_ptr<PortAudioSession>;
            if (const std::shared_ptr<PortAudioSession> before = latest->lock()) before->end();
            found->session = std::make_shared<PortAudioSession>();
            *latest = found->session;
            if (!found->session->initialised()) return;
            for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
                const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
                if (info == nullptr || info->maxInputChannels <= 0) continue;
                found->names.append(QString::fromUtf8(info->name));
                found->indexes.push_back(i);
            }
        });
    }
    ~PortAudioListing() override {
        if (found_) DeviceCalls::post([found = std::move(found_)] {});
    }
    bool answered() const override { return answered_->load(); }
    std::vector<std::unique_ptr<DeviceSource>> take() override {
        std::vector<std::unique_ptr<DeviceSource>> devices;
        if (!answered() || !found_) return devices;
        const std::shared_ptr<Found> found = std::move(found_);
        for (int position : SoundServerFirstOrder(found->names))
            devices.push_back(std::make_unique<PortAudioDevice>(found->session, found->indexes[static_cast<std::size_t>(position)],
                                                                found->names[position]));
        ReleaseOnDeviceThread(std::move(found->session));
        return devices;
    }

private:
    struct Found {
        std::shared_ptr<PortAudioSession> session;
        QStringList names;
        std::vector<int> indexes;
    };
    std::shared_ptr<Found> found_;
    std::shared_ptr<const std::atomic<bool>> answered_;
};

}  // namespace

std::shared_ptr<DeviceListing> ListPortAudioDevicesLater() { return std::make_shared<PortAudioListing>(); }

std::vector<std::unique_ptr<DeviceSource>> ListPortAudioDevices() {
    const std::shared_ptr<DeviceListing> listing = ListPortAudioDevicesLater();
    // Waiting in the device thread's queue behind the listing lets it answer.
    DeviceCalls::run([] {});
    return listing->take();
}

}  // namespace ws
