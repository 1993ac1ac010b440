#include "measurement/audio/PortAudioDevices.h"

#include <algorithm>
#include <numeric>
#include <portaudio.h>

#include "measurement/MeasurementState.h"
#include "measurement/audio/StderrCapture.h"

namespace ws {

namespace {

constexpr double kCaptureBufferSeconds = 0.4;

}  // namespace

PortAudioSession::PortAudioSession() {
    StderrCapture probing;
    initialised_ = Pa_Initialize() == paNoError;
    if (!initialised_) probing.passOn();
}

PortAudioSession::~PortAudioSession() {
    if (!initialised_) return;
    const StderrCapture closing;
    Pa_Terminate();
}

// PortAudio calls these on its own thread.
struct PortAudioCallbacks {
    static int record(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags, void* device) {
        if (input != nullptr) static_cast<PortAudioDevice*>(device)->sink_->write(static_cast<const std::int16_t*>(input), frames);
        return paContinue;
    }
    // The stream went inactive: when nobody stopped it, it failed.
    static void finished(void* device) {
        auto* self = static_cast<PortAudioDevice*>(device);
        if (!self->stopping_.load()) self->sink_->streamFailed();
    }
};

PortAudioDevice::PortAudioDevice(std::shared_ptr<PortAudioSession> session, int index, QString name)
    : session_(std::move(session)), index_(index), name_(std::move(name)) {}

PortAudioDevice::~PortAudioDevice() { stop(); }

bool PortAudioDevice::start(SampleSink& sink) {
    stop();
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index_);
    if (info == nullptr) return false;
    PaStreamParameters input{};
    input.device = index_;
    input.channelCount = 1;
    input.sampleFormat = paInt16;
    // Blocks of kCaptureBlock in a host buffer of several of them. A recording is read as each
    // block completes, so the larger buffer delays nothing; a buffer of about one block makes the
    // ALSA and PulseAudio layers wake up several times per block (400 against 70 thread switches
    // a second on a PulseAudio source, and 3 to 5 % of a core against under 1 %).
    input.suggestedLatency = std::max(kCaptureBufferSeconds, info->defaultLowInputLatency);
    sink_ = &sink;
    stopping_.store(false);
    // The libraries' own words are kept for a device that does not start, which the program
    // then reports.
    StderrCapture opening;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, &input, nullptr, kSampleRate, kCaptureBlock, paNoFlag,
                      &PortAudioCallbacks::record, this) != paNoError) {
        opening.passOn();
        return false;
    }
    if (Pa_SetStreamFinishedCallback(stream, &PortAudioCallbacks::finished) != paNoError || Pa_StartStream(stream) != paNoError) {
        stopping_.store(true);
        Pa_CloseStream(stream);
        opening.passOn();
        return false;
    }
    stream_ = stream;
    return true;
}

void PortAudioDevice::stop() {
    if (stream_ == nullptr) return;
    stopping_.store(true);
    const StderrCapture closing;
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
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

std::vector<std::unique_ptr<DeviceSource>> ListPortAudioDevices() {
    std::vector<std::unique_ptr<DeviceSource>> devices;
    auto session = std::make_shared<PortAudioSession>();
    if (!session->initialised()) return devices;
    QStringList names;
    std::vector<int> indexes;
    for (int i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info == nullptr || info->maxInputChannels <= 0) continue;
        names.append(QString::fromUtf8(info->name));
        indexes.push_back(i);
    }
    for (int position : SoundServerFirstOrder(names))
        devices.push_back(std::make_unique<PortAudioDevice>(session, indexes[static_cast<std::size_t>(position)], names[position]));
    return devices;
}

}  // namespace ws
