#pragma once
// The recording devices of the system, through PortAudio.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <vector>

#include "measurement/audio/DeviceSource.h"

namespace ws {

// Keeps PortAudio initialised while it exists; every PortAudio device holds one.
class PortAudioSession {
public:
    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    bool initialised() const { return initialised_; }

private:
    bool initialised_ = false;
};

class PortAudioDevice final : public DeviceSource {
public:
    PortAudioDevice(std::shared_ptr<PortAudioSession> session, int index, QString name);
    ~PortAudioDevice() override;

    QString name() const override { return name_; }
    // Opens the device for mono 16-bit input at 44100 per second, the format devices deliver
    // natively, so no conversion stands between device and sink; the callback writes each block
    // of kCaptureBlock samples straight into sink.
    bool start(SampleSink& sink) override;
    void stop() override;

private:
    std::shared_ptr<PortAudioSession> session_;
    int index_;
    QString name_;
    void* stream_ = nullptr;  // PaStream
    SampleSink* sink_ = nullptr;
    std::atomic<bool> stopping_{false};

    friend struct PortAudioCallbacks;
};

// Puts the devices that share the sound server ("default", "pulse", "pipewire") first and raw
// hardware devices ("hw:") last, keeping the order within each group. Returns the new order as
// indexes into names.
std::vector<int> SoundServerFirstOrder(const QStringList& names);

// Every device that can record (input channels > 0), named as PortAudio names it, in
// SoundServerFirstOrder. Initialises PortAudio: call after the environment is final.
std::vector<std::unique_ptr<DeviceSource>> ListPortAudioDevices();

}  // namespace ws
