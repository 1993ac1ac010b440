// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sources of a sound server that speaks PulseAudio's protocol (PulseAudio, or PipeWire's
// pipewire-pulse), through libpulse: listed by their descriptions as the desktop names them,
// followed as they appear and go, and recorded from by name. libpulse runs on a thread of its
// own; the user-interface thread only hands it work and never waits for the server.
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "measurement/audio/DeviceSource.h"

namespace ws {

// One source as the server describes it.
struct SoundServerSource {
    QString name;         // the server's stable name ("alsa_input.usb-...", "probe.monitor")
    QString description;  // as the desktop shows it
    bool monitor = false; // records what the server plays to one of its outputs
};

// Captions for sources: the description, a monitor marked as one, and the stable name added where
// two sources share a description. Inputs first, then monitors, each in the server's order.
std::vector<std::pair<SoundServerSource, QString>> CaptionedSources(std::vector<SoundServerSource> sources);

class SoundServer;

// The server's sources as devices, followed while the program runs: when the server is not
// there or goes away the list is empty, and it is connected to again every second.
class SoundServerWatch final : public DeviceWatch {
public:
    SoundServerWatch();
    ~SoundServerWatch() override;
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

    int generation() const override;
    bool settled() const override;
    std::vector<std::unique_ptr<DeviceSource>> devices() override;

private:
    std::shared_ptr<SoundServer> server_;
};

}  // namespace ws
