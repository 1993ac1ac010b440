// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recording devices of the system, through PortAudio. Every PortAudio call runs on the
// device thread (DeviceCalls): a sound server that hangs holds up that thread, never the
// user-interface thread for longer than kDeviceCallLimit.
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "measurement/audio/DeviceSource.h"

namespace ws {

struct PortAudioStream;

// Keeps PortAudio initialised while it exists; every PortAudio device holds one. Made and
// destroyed on the device thread.
// PortAudio learns of devices only when it is initialised, so every listing makes a session of
// its own and ends the one before (no stream may run then): devices of an earlier listing then
// no longer start.
class PortAudioSession {
public:
    PortAudioSession();
    ~PortAudioSession();
    PortAudioSession(const PortAudioSession&) = delete;
    PortAudioSession& operator=(const PortAudioSession&) = delete;
    bool initialised() const { return initialised_.load(); }
    // Terminates PortAudio before its time, for the next listing. Device thread.
    void end();

private:
    std::atomic<bool> initialised_{false};
};

class PortAudioDevice final : public DeviceSource {
public:
    PortAudioDevice(std::shared_ptr<PortAudioSession> session, int index, QString name);
    ~PortAudioDevice() override;

    QString name() const override { return name_; }
    int sampleRate() const override { return sampleRate_->load(); }
    // Opens the device for mono 16-bit input in blocks of 20 ms: at 44100 per second when it
    // offers that, and the callback writes each block straight into sink; else at its default
    // rate (or the first of 48000, 96000, 88200 and 32000 it offers), and the callback converts
    // each block on its way into sink. False also when the device thread did not answer in time.
    bool start(SampleSink& sink) override;
    // Returns within kDeviceCallLimit: a stream the device thread does not close in time is left
    // to it, and sink is not called any more all the same.
    void stop() override;
    bool unanswered() const override { return unanswered_; }
    std::chrono::milliseconds latency() const override;

private:
    std::shared_ptr<PortAudioSession> session_;
    int index_;
    QString name_;
    std::shared_ptr<std::atomic<int>> sampleRate_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<PortAudioStream> stream_;  // while recording
    bool unanswered_ = false;                  // the last start was not answered in time
};

// Puts the devices that share the sound server ("default", "pulse", "pipewire") first and raw
// hardware devices ("hw:") last, keeping the order within each group. Returns the new order as
// indexes into names.
std::vector<int> SoundServerFirstOrder(const QStringList& names);

// Every device that can record (input channels > 0), named as PortAudio names it, in
// SoundServerFirstOrder, listed on the device thread with PortAudio initialised anew; returns at
// once. Call after the environment is final, and while no PortAudio device records.
std::shared_ptr<DeviceListing> ListPortAudioDevicesLater();

// The same, waiting for the listing at most kDeviceCallLimit; none when it has not answered by
// then.
std::vector<std::unique_ptr<DeviceSource>> ListPortAudioDevices();

}  // namespace ws
