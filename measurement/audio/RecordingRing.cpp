// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/RecordingRing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ws {

namespace {

// A reader preempted for longer than the writer needs to come round the ring gets a torn copy;
// after this many tries it keeps the last one rather than stall the user-interface thread.
constexpr int kReadAttempts = 4;

// Clipped before rounding: a value beyond the range of long would round to an unspecified one.
std::int16_t scaled(float fullScale, float gain) {
    return static_cast<std::int16_t>(std::lrintf(std::clamp(fullScale * gain, -32768.0f, 32767.0f)));
}

}  // namespace

// Both write overloads end here and differ only in toSample. The gain is read once per call, so a
// change made meanwhile takes effect at the next write.
template <typename Sample, typename Convert>
void RecordingRing::store(const Sample* samples, std::size_t count, Convert toSample) noexcept {
    const float gain = gain_.load(std::memory_order_relaxed);
    // Relaxed is enough: while a device writes, no other thread changes written_.
    std::uint64_t end = written_.load(std::memory_order_relaxed);
    while (count > 0) {
        const std::size_t n = std::min(count, kChunk);
        reserved_.store(end + n, std::memory_order_relaxed);
        // Keeps the reservation ahead of the samples: a reader that copied one of the new values
        // sees this reserved_ after its own acquire fence and so notices the overlap.
        std::atomic_thread_fence(std::memory_order_release);
        for (std::size_t i = 0; i < n; ++i)
            samples_[(end + i) % kSize].store(toSample(samples[i], gain), std::memory_order_relaxed);
        end += n;
        // Release pairs with the acquire load in newest: whoever sees this count also sees the
        // samples below it.
        written_.store(end, std::memory_order_release);
        samples += n;
        count -= n;
    }
}

void RecordingRing::write(const float* samples, std::size_t count) noexcept {
    // Full scale 1.0 at gain 1 becomes 32768 and is clipped to 32767; -1.0 becomes -32768 exactly.
    store(samples, count, [](float value, float gain) { return scaled(value * 32768.0f, gain); });
}

void RecordingRing::write(const std::int16_t* samples, std::size_t count) noexcept {
    store(samples, count, [](std::int16_t value, float gain) { return scaled(static_cast<float>(value), gain); });
}

void RecordingRing::streamFailed() noexcept { failed_.store(true, std::memory_order_relaxed); }

void RecordingRing::setGain(float gain) { gain_.store(gain, std::memory_order_relaxed); }

void RecordingRing::reset() {
    // The samples stay in place: with written_ at 0, newest gives only zeros. The gain is kept
    // too.
    written_.store(0, std::memory_order_relaxed);
    reserved_.store(0, std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
}

bool RecordingRing::failed() const { return failed_.load(std::memory_order_relaxed); }

std::uint64_t RecordingRing::writtenCount() const { return written_.load(std::memory_order_acquire); }

std::uint64_t RecordingRing::newest(std::int16_t* out, std::size_t count) const {
    count = std::min(count, kMaxRead);
    std::uint64_t end = 0;
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        end = written_.load(std::memory_order_acquire);
        const std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(end, count));
        // With 1000 samples written and 4096 asked for, 3096 zeros come first and the copy starts
        // at sample 0.
        const std::size_t missing = count - available;
        std::fill(out, out + missing, std::int16_t{0});
        const std::uint64_t first = end - available;
        for (std::size_t i = 0; i < available; ++i)
            out[missing + i] = samples_[(first + i) % kSize].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // Sample first + kSize takes the slot of first. With end 100000 and count 4096, first is
        // 95904, and the copy holds while reserved_ is at most 161440; equality is fine because
        // reserved_ is exclusive.
        if (reserved_.load(std::memory_order_relaxed) <= first + kSize) break;
    }
    return end;
}

int RecordingRing::peak(std::size_t count) const {
    std::array<std::int16_t, kMaxPeak> block;
    count = std::min(count, kMaxPeak);
    // Fills all count entries, zeros included, so the uninitialized block is never read; this
    // needs kMaxPeak to stay within kMaxRead.
    newest(block.data(), count);
    int largest = 0;
    // Widened to int first, since the absolute value of -32768 does not fit 16 bits.
    for (std::size_t i = 0; i < count; ++i) largest = std::max(largest, std::abs(int{block[i]}));
    return largest;
}

}  // namespace ws
