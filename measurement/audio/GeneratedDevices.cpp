#include "measurement/audio/GeneratedDevices.h"

#include <algorithm>
#include <chrono>

#include "measurement/MeasurementState.h"

namespace ws {

namespace {

constexpr auto kPacedInterval = std::chrono::microseconds(kCaptureBlock * 1000000 / kSampleRate);
// Behind by more than this (the machine was suspended), the device skips ahead instead of
// delivering the missed time at once.
constexpr auto kMaxLag = std::chrono::seconds(1);
constexpr std::size_t kSteppedBlock = 4096;

}  // namespace

PacedDevice::PacedDevice(QString name, std::unique_ptr<SampleGenerator> generator)
    : name_(std::move(name)), generator_(std::move(generator)), block_(kCaptureBlock) {}

PacedDevice::~PacedDevice() { stop(); }

bool PacedDevice::start(SampleSink& sink) {
    stop();
    stopRequested_.store(false);
    thread_ = std::thread([this, &sink] { deliver(sink); });
    return true;
}

void PacedDevice::stop() {
    if (!thread_.joinable()) return;
    stopRequested_.store(true);
    thread_.join();
}

// The delivering thread.
void PacedDevice::deliver(SampleSink& sink) {
    auto next = std::chrono::steady_clock::now();
    while (!stopRequested_.load(std::memory_order_relaxed)) {
        generator_->render(block_.data(), block_.size());
        sink.write(block_.data(), block_.size());
        next += kPacedInterval;
        const auto now = std::chrono::steady_clock::now();
        if (now - next > kMaxLag) next = now;
        std::this_thread::sleep_until(next);
    }
}

SteppedDevice::SteppedDevice(QString name, std::unique_ptr<SampleGenerator> generator)
    : name_(std::move(name)), generator_(std::move(generator)), block_(kSteppedBlock) {}

bool SteppedDevice::start(SampleSink& sink) {
    sink_ = &sink;
    return true;
}

void SteppedDevice::stop() { sink_ = nullptr; }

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
