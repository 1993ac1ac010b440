// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/GeneratedDevices.h"

#include <algorithm>

#include "measurement/MeasurementState.h"

namespace ws {

namespace {

// Behind by more than this (the machine was suspended, nobody read for a long time), the device
// skips ahead instead of delivering the missed time at once.
constexpr auto kMaxLag = std::chrono::seconds(1);
// At 44100 samples per second and 882 a block this is 50 blocks, one second of sound.
constexpr std::int64_t kMaxLagBlocks = kMaxLag.count() * kSampleRate / static_cast<std::int64_t>(kCaptureBlock);
constexpr std::size_t kSteppedBlock = 4096;

}  // namespace

PacedDevice::PacedDevice(QString name, std::unique_ptr<SampleGenerator> generator, Clock clock)
    : name_(std::move(name)), generator_(std::move(generator)), clock_(std::move(clock)), block_(kCaptureBlock) {}

// The generator is not rewound: a second start goes on with the samples after those rendered last.
// Due blocks count from this moment.
bool PacedDevice::start(SampleSink& sink) {
    sink_ = &sink;
    started_ = clock_();
    deliveredBlocks_ = 0;
    return true;
}

void PacedDevice::stop() { sink_ = nullptr; }

// Due blocks are counted from the start rather than from the last call, so rounding never adds up:
// 50 ms after the start 2 blocks are due, at 60 ms the third.
void PacedDevice::deliverDue() {
    if (sink_ == nullptr) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock_() - started_).count();
    const std::int64_t due = elapsed * kSampleRate / (static_cast<std::int64_t>(kCaptureBlock) * 1000000);
    // With 200 blocks due and 100 delivered, the count jumps to 199 and one block is written. The
    // generator does not advance over the skipped time.
    if (due - deliveredBlocks_ > kMaxLagBlocks) deliveredBlocks_ = due - 1;
    for (; deliveredBlocks_ < due; ++deliveredBlocks_) {
        generator_->render(block_.data(), block_.size());
        sink_->write(block_.data(), block_.size());
    }
}

SteppedDevice::SteppedDevice(QString name, std::unique_ptr<SampleGenerator> generator)
    : name_(std::move(name)), generator_(std::move(generator)), block_(kSteppedBlock) {}

bool SteppedDevice::start(SampleSink& sink) {
    sink_ = &sink;
    return true;
}

void SteppedDevice::stop() { sink_ = nullptr; }

// Split to fit block_: 10000 samples go out as 4096, 4096 and 1808.
void SteppedDevice::advance(std::size_t count) {
    if (sink_ == nullptr) return;
    while (count > 0) {
        const std::size_t n = std::min(count, block_.size());
        generator_->render(block_.data(), n);
        sink_->write(block_.data(), n);
        count -= n;
    }
}

}  // namespace ws
