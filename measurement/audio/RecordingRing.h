// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The newest samples of the recording, as 16-bit values after the input gain. One writer (the
// device's thread, or the reader itself for computed samples) and one reader (the user-interface
// thread), no lock:
//
//   samples_   | older ........................ newest | being written | older ... |
//              0                          written_ % N ^      reserved_ % N ^        N
//
// written_ counts every sample ever written and is published after each chunk of at most
// kChunk samples; reserved_ announces the end of the chunk being written before it is written.
// The reader copies the newest samples behind written_ and then checks reserved_: if the
// writer has come round to the copied samples meanwhile, it copies again.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "measurement/audio/DeviceSource.h"

namespace ws {

class RecordingRing final : public SampleSink {
public:
    static constexpr std::size_t kSize = std::size_t{1} << 16;  // 1.5 s at 44100 per second
    static constexpr std::size_t kChunk = 1024;
    static constexpr std::size_t kMaxRead = kSize / 2;

    // Device thread. Applies the gain, rounds to 16 bits and clips at full scale.
    void write(const float* samples, std::size_t count) noexcept override;
    void write(const std::int16_t* samples, std::size_t count) noexcept override;
    void streamFailed() noexcept override;

    // User-interface thread.
    // The gain applied to samples from the next write on.
    void setGain(float gain);
    // Empties the ring and clears the failure. Only while no device writes.
    void reset();
    bool failed() const;
    // Every sample written since the last reset, counted.
    std::uint64_t writtenCount() const;
    // The newest count samples (at most kMaxRead) into out, oldest first; zeros where nothing
    // was written yet. Returns the count of samples written up to the newest one copied.
    std::uint64_t newest(std::int16_t* out, std::size_t count) const;
    // The largest absolute value of the newest count samples (at most kMaxPeak), 0 to 32768.
    static constexpr std::size_t kMaxPeak = 4096;
    int peak(std::size_t count) const;

private:
    // Stores count samples, each turned into the 16-bit value to keep by toSample(sample, gain).
    template <typename Sample, typename Convert>
    void store(const Sample* samples, std::size_t count, Convert toSample) noexcept;

    std::array<std::atomic<std::int16_t>, kSize> samples_{};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> reserved_{0};
    std::atomic<float> gain_{1.0f};
    std::atomic<bool> failed_{false};

    static_assert(std::atomic<std::int16_t>::is_always_lock_free);
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
    static_assert(std::atomic<float>::is_always_lock_free);
};

}  // namespace ws
