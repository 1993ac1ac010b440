// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A recording device as the engine sees it: something that, once started, delivers mono samples
// at 44100 per second to a sink (converted, when the device runs at another rate), on a thread
// of its own or, for computed samples, when the engine is about to read.
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/MeasurementState.h"

namespace ws {

// Devices deliver 20 ms at a time (at 44100 per second). The views read the recording every
// 60 ms, so smaller blocks would only wake the device's thread more often; a sound server's
// shared source also follows the smallest block any of its clients asks for.
inline constexpr std::size_t kCaptureBlock = 882;

// Where a started device delivers. Called on one thread at a time (the device's thread, or the
// reading thread in deliverDue): never blocks, allocates or locks.
class SampleSink {
public:
    // count mono samples, full scale +-1.0.
    virtual void write(const float* samples, std::size_t count) noexcept = 0;
    // count mono 16-bit samples.
    virtual void write(const std::int16_t* samples, std::size_t count) noexcept = 0;
    // The device stopped delivering by itself (unplugged, stream error).
    virtual void streamFailed() noexcept = 0;

protected:
    ~SampleSink() = default;
};

class DeviceSource {
public:
    virtual ~DeviceSource() = default;
    virtual QString name() const = 0;
    // The name the device is remembered by: one that stays when the device is unplugged and
    // plugged in again (a sound server's name of its source); the shown name where it has none.
    virtual QString id() const { return name(); }
    // The rate the device runs at, or ran at when it last recorded; 0 while that is not known
    // (a device that has not recorded yet). Any thread.
    virtual int sampleRate() const { return kSampleRate; }
    // How long samples may wait in the device's and the sound server's buffers before they are
    // delivered, as the device reports it for the running recording; 0 when it reports none.
    // User-interface thread.
    virtual std::chrono::milliseconds latency() const { return {}; }
    // What the user should know of the device beyond its rate (how far a replayed recording has
    // played, a damaged header), for its hint; empty when nothing. User-interface thread.
    virtual QString notice() const { return {}; }
    // Opens the device and starts delivering to sink; false when it cannot. User-interface thread.
    virtual bool start(SampleSink& sink) = 0;
    // The last start failed because the device did not answer in time (a sound server that
    // hangs), rather than because it cannot record.
    virtual bool unanswered() const { return false; }
    // Stops delivering and closes the device: sink is not called after this returns. Does nothing
    // when not started. User-interface thread.
    virtual void stop() = 0;
    // A device without a thread of its own delivers what has come due by now. Called by the
    // engine before it reads the recording, on the user-interface thread.
    virtual void deliverDue() {}
};

// The system's recording devices as a listing on another thread finds them: asked for without
// waiting, taken once it has answered.
class DeviceListing {
public:
    virtual ~DeviceListing() = default;
    // Any thread.
    virtual bool answered() const = 0;
    // The devices, in the order to number them; once, after answered. User-interface thread.
    virtual std::vector<std::unique_ptr<DeviceSource>> take() = 0;
};

// Devices that come and go by themselves and say so (a sound server's sources).
class DeviceWatch {
public:
    virtual ~DeviceWatch() = default;
    // Grows whenever the devices changed. Any thread.
    virtual int generation() const = 0;
    // The first list has come, or it is known that none will for now. Any thread.
    virtual bool settled() const = 0;
    // The devices now, in the order to number them. User-interface thread.
    virtual std::vector<std::unique_ptr<DeviceSource>> devices() = 0;
};

}  // namespace ws
