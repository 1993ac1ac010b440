// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one thread on which the program calls the system's audio libraries (PortAudio, and through
// it ALSA and a sound server's plugin). Those calls wait without a limit of their own on a sound
// server that hangs; here the caller waits at most a given time and goes on without the call,
// which is left to finish on this thread whenever it does.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace ws {

// How long the user-interface thread waits for a device to open, start, stop or close.
inline constexpr std::chrono::milliseconds kDeviceCallLimit{2000};
// The same once the program ends (DeviceCalls::endWaiting).
inline constexpr std::chrono::milliseconds kExitCallLimit{200};

class DeviceCalls {
public:
    // Runs call on the device thread and waits for it at most limit. False when it has not
    // returned by then, or when an earlier call still has not: then call does not run before
    // that one returns, and whatever call shares with the caller must be kept alive by call
    // itself (captured by value, shared ownership).
    static bool run(std::function<void()> call, std::chrono::milliseconds limit = kDeviceCallLimit);
    // Runs call on the device thread without waiting for it; the flag turns true once it has
    // returned. Whatever call shares with the caller it keeps alive itself.
    static std::shared_ptr<const std::atomic<bool>> post(std::function<void()> call);
    // The program ends: from now on run waits at most kExitCallLimit, so that a sound server that
    // hangs holds up the end by no more than that.
    static void endWaiting();
    // An abandoned or posted call has not returned yet: the process should end without running
    // its exit handlers, which may wait for the same libraries.
    static bool hung();
};

}  // namespace ws
