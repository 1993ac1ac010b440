// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "measurement/audio/RecordingRing.h"

namespace ws {
namespace {

// Feeds known samples to a ring of 16-bit audio and checks what reading gives back: gain,
// clipping, order, peak, reset and reading while another thread writes. Samples go in through
// write() and come out through newest() or peak(), which both count back from the last one
// written. The helper copies the newest samples, oldest first, into a buffer filled with 999, so a
// place the ring left untouched fails the comparison.
std::vector<std::int16_t> newest(const RecordingRing& ring, std::size_t count) {
    std::vector<std::int16_t> out(count, 999);
    ring.newest(out.data(), count);
    return out;
}

TEST(RecordingRingTest, GainRoundingAndClipping) {
    struct Case {
        float value;
        float gain;
        int sample;
    } const cases[] = {
        {12345.0f / 32768, 1.0f, 12345},  // 16-bit input passes unchanged
        {-12345.0f / 32768, 1.0f, -12345},
        {0.5f, 0.8f, 13107},   // 13107.2
        {0.25f, 0.8f, 6554},   // 6553.6
        {1.0f, 1.0f, 32767},   // full scale clips to the largest 16-bit value
        {-1.0f, 1.0f, -32768},
        {-3.0f, 1.0f, -32768},
        {1e30f, 1.0f, 32767},  // beyond the range of a long: still clipped on its own side
        {-1e30f, 1.0f, -32768},
        {0.7f, 0.0f, 0},       // a muted input
    };
    for (const Case& c : cases) {
        // Each case gets its own ring, so no gain or sample carries over. The gain is set before
        // the write: -3.0 x 1.0 x 32768 is -98304 and clips to -32768.
        RecordingRing ring;
        ring.setGain(c.gain);
        ring.write(&c.value, 1);
        EXPECT_EQ(newest(ring, 1)[0], c.sample) << c.value << " x " << c.gain;
    }
    struct Case16 {
        std::int16_t value;
        float gain;
        int sample;
    } const cases16[] = {{12345, 1.0f, 12345}, {-32768, 1.0f, -32768}, {32767, 1.0f, 32767}, {10001, 0.8f, 8001}, {-3, 0.5f, -2}};
    // 16-bit input takes the gain without the factor 32768. 10001 x 0.8 is 8000.8 and gives 8001;
    // -3 x 0.5 is -1.5 and gives -2, where cutting off the fraction would give -1.
    for (const Case16& c : cases16) {
        RecordingRing ring;
        ring.setGain(c.gain);
        ring.write(&c.value, 1);
        EXPECT_EQ(newest(ring, 1)[0], c.sample) << c.value << " x " << c.gain;
    }
}

TEST(RecordingRingTest, NewestSamplesWithZerosBeforeTheFirst) {
    RecordingRing ring;
    const std::vector<float> block(100, 0.5f);
    ring.write(block.data(), block.size());
    const auto samples = newest(ring, 4096);
    for (std::size_t i = 0; i < 3996; ++i) ASSERT_EQ(samples[i], 0) << i;
    for (std::size_t i = 3996; i < 4096; ++i) ASSERT_EQ(samples[i], 16384) << i;
}

TEST(RecordingRingTest, KeepsTheNewestAcrossTheWrapInOrder) {
    RecordingRing ring;
    // 70001 samples counting 0, 1, 2, ... (mod 30000) in uneven blocks: more than the ring holds.
    std::vector<float> block;
    int next = 0;
    // The last three blocks hold 4002 samples, so the newest 4096 reach 94 samples back into the
    // block of 65536, and the order is checked across block borders too.
    for (std::size_t size : {1u, 5000u, 65536u, 3u, 3000u, 999u}) {
        block.clear();
        for (std::size_t i = 0; i < size; ++i) block.push_back(static_cast<float>(next++ % 30000) / 32768.0f);
        ring.write(block.data(), block.size());
    }
    ASSERT_EQ(next, 74539);
    const auto samples = newest(ring, 4096);
    // The oldest sample is number 70443, which is 10443 mod 30000; the last is 74538, which is
    // 14538.
    for (std::size_t i = 0; i < 4096; ++i) ASSERT_EQ(samples[i], static_cast<int>((next - 4096 + static_cast<int>(i)) % 30000)) << i;
}

TEST(RecordingRingTest, PeakOfTheNewestSamplesOnly) {
    RecordingRing ring;
    std::vector<float> block(2000, 0.0f);
    block[2000 - 883] = 0.9f;       // just outside the newest 882
    block[2000 - 882] = -0.5f;      // the oldest of them
    ring.write(block.data(), block.size());
    // The size counts, not the sign: -0.5 gives 16384. A window one sample too short would give 0
    // here, one too long 29491.
    EXPECT_EQ(ring.peak(882), 16384);
    EXPECT_EQ(ring.peak(883), 29491);
    const float fullScale = -1.0f;
    // -1.0 is stored as -32768, whose size does not fit in 16 bits, so the peak needs a wider
    // type.
    ring.write(&fullScale, 1);
    EXPECT_EQ(ring.peak(882), 32768);
}

TEST(RecordingRingTest, ResetEmptiesAndClearsTheFailure) {
    RecordingRing ring;
    const float value = 0.5f;
    ring.write(&value, 1);
    ring.streamFailed();
    EXPECT_TRUE(ring.failed());
    ring.reset();
    EXPECT_FALSE(ring.failed());
    EXPECT_EQ(newest(ring, 4096), std::vector<std::int16_t>(4096, 0));
    EXPECT_EQ(ring.peak(882), 0);
}

// The device thread writes a counting sequence while this thread reads: every copy must be a
// run of consecutive values, never a mix of old and new samples.
TEST(RecordingRingTest, ReaderNeverSeesATornOrStaleCopy) {
    RecordingRing ring;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        std::vector<float> block(700);
        // Starting at 1 keeps the leading zeros of an early copy apart from recorded samples.
        int next = 1;
        while (!done.load()) {
            for (float& v : block) v = static_cast<float>(next++ % 30000) / 32768.0f;
            ring.write(block.data(), block.size());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    int checked = 0;
    std::vector<std::int16_t> samples(4096);
    while (std::chrono::steady_clock::now() < until) {
        ring.newest(samples.data(), samples.size());
        std::size_t first = 0;
        while (first < samples.size() && samples[first] == 0) ++first;  // not yet recorded
        for (std::size_t i = first + 1; i < samples.size(); ++i)
            ASSERT_EQ((samples[i - 1] + 1) % 30000, samples[i]) << "copy " << checked << ", index " << i;
        ++checked;
    }
    // The writer's loop ends only on this flag, so it must be set before join(), which would
    // otherwise wait forever.
    done.store(true);
    writer.join();
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace ws
