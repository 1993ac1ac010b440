#pragma once
// Devices whose samples are computed rather than recorded: the simulated tonewheel generator and
// a replayed recording.
#include <QString>
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "measurement/audio/DeviceSource.h"

namespace ws {

// Computes mono samples on demand, full scale +-1.0. Called by one thread at a time: the
// device's delivering thread while it runs.
class SampleGenerator {
public:
    virtual ~SampleGenerator() = default;
    virtual void render(float* out, std::size_t count) = 0;
};

// Delivers a generator's samples in real time, kCaptureBlock at a time, from a thread of its own.
class PacedDevice final : public DeviceSource {
public:
    PacedDevice(QString name, std::unique_ptr<SampleGenerator> generator);
    ~PacedDevice() override;

    QString name() const override { return name_; }
    bool start(SampleSink& sink) override;
    void stop() override;

private:
    void deliver(SampleSink& sink);

    QString name_;
    std::unique_ptr<SampleGenerator> generator_;
    std::vector<float> block_;
    std::thread thread_;
    std::atomic<bool> stopRequested_{false};
};

// Delivers a generator's samples only when its owner calls advance, on the owner's thread: the
// measuring tool steps a recording tick by tick without waiting for real time.
class SteppedDevice final : public DeviceSource {
public:
    SteppedDevice(QString name, std::unique_ptr<SampleGenerator> generator);

    QString name() const override { return name_; }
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
