// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Devices whose samples are computed rather than recorded: the simulated tonewheel generator and
// a replayed recording.
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "measurement/audio/DeviceSource.h"

namespace ws {

// Computes mono samples on demand, full scale +-1.0. Called by one thread at a time.
class SampleGenerator {
public:
    virtual ~SampleGenerator() = default;
    virtual void render(float* out, std::size_t count) = 0;
    // The rate the samples were made at, before they were brought to 44100 per second.
    virtual int sampleRate() const { return kSampleRate; }
    // What the user should know of the samples so far (DeviceSource::notice), else empty.
    virtual QString notice() const { return {}; }
};

// Delivers a generator's samples in real time, kCaptureBlock at a time: the blocks that have come
// due since the start are computed in deliverDue, when the engine is about to read. No thread
// of its own, so nothing wakes up between the reads.
class PacedDevice final : public DeviceSource {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    PacedDevice(QString name, std::unique_ptr<SampleGenerator> generator,
                Clock clock = &std::chrono::steady_clock::now);

    QString name() const override { return name_; }
    int sampleRate() const override { return generator_->sampleRate(); }
    QString notice() const override { return generator_->notice(); }
    bool start(SampleSink& sink) override;
    void stop() override;
    void deliverDue() override;

private:
    QString name_;
    std::unique_ptr<SampleGenerator> generator_;
    Clock clock_;
    std::vector<float> block_;
    SampleSink* sink_ = nullptr;
    std::chrono::steady_clock::time_point started_;
    std::int64_t deliveredBlocks_ = 0;
};

// Delivers a generator's samples only when its owner calls advance, on the owner's thread: the
// measuring tool steps a recording tick by tick without waiting for real time.
class SteppedDevice final : public DeviceSource {
public:
    SteppedDevice(QString name, std::unique_ptr<SampleGenerator> generator);

    QString name() const override { return name_; }
    int sampleRate() const override { return generator_->sampleRate(); }
    bool start(SampleSink& sink) override;
    void stop() override;
    // Delivers the next count samples; nothing while stopped.
    void advance(std::size_t count);

private:
    QString name_;
    std::unique_ptr<SampleGenerator> generator_;
    std::vector<float> block_;
    SampleSink* sink_ = nullptr;
};

}  // namespace ws
