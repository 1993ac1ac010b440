// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/measurement/CaptureFakes.h"

#include "measurement/audio/RecordingEngine.h"

namespace ws {
namespace {

// Drives the recording engine with two fake devices and a clock that the tests move by hand, so no
// sound hardware and no waiting is involved. A test selects and starts a device through record,
// pushes samples into it with feed, and reads them back from the engine as samples, spectrum,
// level and position by the channel handle. The fakes also expose how many devices are open and
// can refuse to open, hang or report a failed stream. Selecting a device has to come before
// setting its input or starting it.
class RecordingEngineTest : public ::testing::Test {
protected:
    // Shared by both fakes. Declared before the engine, so it is still there when the engine
    // destroys the devices it owns.
    int openDevices = 0;
    // Not owned: the engine holds the devices, and these pointers are good only as long as it
    // lives.
    ProbeDevice* devices[2] = {};
    std::unique_ptr<RecordingEngine> engine;
    std::array<std::int16_t, kSampleCount> samples{};
    std::array<float, kSpectrumBins> spectrum{};
    std::chrono::steady_clock::time_point now{};  // the engine's clock

    void SetUp() override {
        std::vector<std::unique_ptr<DeviceSource>> sources;
        for (const char* name : {"default", "hw:1,0"}) {
            auto device = std::make_unique<ProbeDevice>(QString::fromLatin1(name), openDevices);
            // The size before the push is the index the device will have in the engine, so
            // devices[0] is "default" and devices[1] is "hw:1,0". The pointer has to be taken
            // before the move empties device.
            devices[sources.size()] = device.get();
            sources.push_back(std::move(device));
        }
        // The lambda reads now on each call, so a test moves the engine's time just by adding to
        // it.
        engine = std::make_unique<RecordingEngine>(std::move(sources), [this] { return now; });
    }
    // Selects device and starts recording from it at this volume; the channel handle.
    std::uint32_t record(int device, float volume) {
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(engine->recordInit(device));
        EXPECT_TRUE(engine->recordSetInput(kMasterInput, kInputOn, volume));
        return engine->recordStart(44100, 1, 0);
    }
};

TEST_F(RecordingEngineTest, ListsItsDevicesInOrder) {
    AudioDeviceInfo info;
    ASSERT_TRUE(engine->recordDeviceInfo(0, info));
    EXPECT_EQ(info.name, QStringLiteral("default"));
    ASSERT_TRUE(engine->recordDeviceInfo(1, info));
    EXPECT_EQ(info.name, QStringLiteral("hw:1,0"));
    EXPECT_FALSE(engine->recordDeviceInfo(2, info));
    // One past the last index is a failure with its own code, which is how a caller listing
    // devices finds the end.
    EXPECT_EQ(engine->errorCode(), kAudioErrorNoDevice);
    // Only the upper 16 bits are compared; the lower ones may differ.
    EXPECT_EQ(engine->version() >> 16, kAudioLibraryVersion >> 16);
}

// The rows share one engine and depend on their order. The first three need an engine with no
// device initialised; the successful recordInit(0) in the middle gives the later rows a device, so
// that they fail for their own reason and not for want of one.
TEST_F(RecordingEngineTest, EachFailureHasItsOwnCode) {
    struct Case {
        const char* what;
        std::function<bool(RecordingEngine&)> call;  // true when the call succeeded
        // A success does not clear the code: after recordInit(0) it is still that of the row
        // before.
        int code;                                   // errorCode() afterwards
        bool succeeds = false;
    } const cases[] = {
        {"set input before any device", [](RecordingEngine& e) { return e.recordSetInput(kMasterInput, kInputOn, 1.0f); }, kAudioErrorNotInitialised},
        {"start before any device", [](RecordingEngine& e) { return e.recordStart(44100, 1, 0) != 0; }, kAudioErrorNotInitialised},
        {"select a device not initialised", [](RecordingEngine& e) { return e.recordSetDevice(1); }, kAudioErrorNotInitialised},
        {"initialise a device that is not there", [](RecordingEngine& e) { return e.recordInit(2); }, kAudioErrorNoDevice},
        {"select a negative index", [](RecordingEngine& e) { return e.recordSetDevice(-1); }, kAudioErrorNoDevice},
        {"initialise device 0: the code of the latest failure stays", [](RecordingEngine& e) { return e.recordInit(0); }, kAudioErrorNoDevice, true},
        {"input 1 of a one-input device", [](RecordingEngine& e) { return e.recordSetInput(1, kInputOff, kVolumeUnchanged); }, kAudioErrorNoInput},
        {"unknown flags", [](RecordingEngine& e) { return e.recordSetInput(0, kInputOn | kInputOff, kVolumeUnchanged); }, kAudioErrorParameter},
        {"volume above 1", [](RecordingEngine& e) { return e.recordSetInput(kMasterInput, kInputVolumeOnly, 1.5f); }, kAudioErrorParameter},
        {"48000 per second", [](RecordingEngine& e) { return e.recordStart(48000, 1, 0) != 0; }, kAudioErrorFormat},
        {"two channels", [](RecordingEngine& e) { return e.recordStart(44100, 2, 0) != 0; }, kAudioErrorFormat},
        {"samples of no channel", [](RecordingEngine& e) {
             std::array<std::int16_t, kSampleCount> s{};
             // A failed read returns -1 and a good one the number of bytes, so any value from 0 up
             // counts as success.
             return e.channelSamples(0, s) >= 0;
         }, kAudioErrorHandle},
        {"level of no channel", [](RecordingEngine& e) { return e.channelLevel(9) != kLevelFailed; }, kAudioErrorHandle},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(*engine), c.succeeds) << c.what;
        EXPECT_EQ(engine->errorCode(), c.code) << c.what;
    }
}

TEST_F(RecordingEngineTest, RecordsTheNewestSamplesWithTheInputVolumeAsGain) {
    const std::uint32_t channel = record(0, 0.8f);
    ASSERT_NE(channel, 0u);
    devices[0]->feed(0.5f, 1000);
    // The return value is in bytes: 4096 samples of 2 bytes each.
    ASSERT_EQ(engine->channelSamples(channel, samples), 8192);
    // The newest sample is last. With 1000 recorded, the first 4096 - 1000 = 3096 places are
    // filled with zeros.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + 3096, [](std::int16_t s) { return s == 0; }));
    // 0.5 at a volume of 0.8 is 0.4 of full scale, which is 13107 in 16 bits.
    EXPECT_TRUE(std::all_of(samples.begin() + 3096, samples.end(), [](std::int16_t s) { return s == 13107; }));
    EXPECT_EQ(engine->channelLevel(channel), 13107u);

    // Each step builds on the one before: the volume of 0.4 set first gives 0.2 of full scale,
    // 6554, and must still hold after the input was switched off and on.
    struct Step {
        const char* what;
        std::function<void()> action;
        std::uint32_t level;
    } const steps[] = {
        {"volume 0.4", [&] { engine->recordSetInput(kMasterInput, kInputVolumeOnly, 0.4f); }, 6554},
        {"input off", [&] { engine->recordSetInput(0, kInputOff, kVolumeUnchanged); }, 0},
        {"input on keeps the volume", [&] { engine->recordSetInput(kMasterInput, kInputOn, kVolumeUnchanged); }, 6554},
        {"another device's volume", [&] {
             // This makes device 1 the selected one while device 0 goes on recording, so the
             // volume of 0.1 must not reach the running channel.
             engine->recordInit(1);
             engine->recordSetInput(kMasterInput, kInputVolumeOnly, 0.1f);
         }, 6554},
    };
    for (const Step& s : steps) {
        s.action();
        // 882 new samples are enough to replace what the level is taken from; louder samples from
        // the earlier steps no longer count.
        devices[0]->feed(0.5f, 882);
        EXPECT_EQ(engine->channelLevel(channel), s.level) << s.what;
    }
}

// The position belongs to the block channelSamples gave, not to what arrived after it.
TEST_F(RecordingEngineTest, PositionIsWhereTheLatestSampleBlockEnds) {
    const std::uint32_t channel = record(0, 1.0f);
    EXPECT_EQ(engine->channelPosition(channel), 0u);
    devices[0]->feed(0.25f, 1000);
    engine->channelSamples(channel, samples);
    devices[0]->feed(0.25f, 500);
    // The 500 samples fed since the last read are not included until channelSamples is called
    // again.
    EXPECT_EQ(engine->channelPosition(channel), 1000u);
    engine->channelSamples(channel, samples);
    EXPECT_EQ(engine->channelPosition(channel), 1500u);
    // An unknown handle also gives 0, the same as a recording just started; only the error code
    // tells them apart.
    EXPECT_EQ(engine->channelPosition(channel + 1), 0u);
    EXPECT_EQ(engine->errorCode(), kAudioErrorHandle);
    // A new recording counts from its own start.
    const std::uint32_t next = record(0, 1.0f);
    EXPECT_EQ(engine->channelPosition(next), 0u);
}

// A tick reads samples, spectrum and level in turn; a tone that starts between those calls must
// not reach the spectrum and the level while the samples show silence.
TEST_F(RecordingEngineTest, SpectrumAndLevelDescribeTheBlockTheSamplesCameFrom) {
    const std::uint32_t channel = record(0, 1.0f);
    devices[0]->feed(0.0f, 4096);
    engine->channelSamples(channel, samples);
    // A full block of tone arrives, but channelSamples is not called again, so the block the tick
    // works on is still the silent one.
    devices[0]->feed(0.5f, 4096);
    std::array<float, kSpectrumBins> magnitudes{};
    engine->channelSpectrum(channel, magnitudes);
    EXPECT_EQ(engine->channelLevel(channel), 0u) << "the level of the silent block";
    EXPECT_TRUE(std::all_of(magnitudes.begin(), magnitudes.end(), [](float m) { return m == 0.0f; }));
    // Asked again without a new block, they describe the newest samples.
    EXPECT_EQ(engine->channelLevel(channel), 16384u);
    engine->channelSpectrum(channel, magnitudes);
    // A constant input has its energy at zero frequency, so it shows in bin 0.
    EXPECT_GT(magnitudes[0], 0.0f);
}

TEST_F(RecordingEngineTest, ADeviceIsOpenOnlyWhileItRecords) {
    engine->recordInit(0);
    engine->recordInit(1);
    EXPECT_EQ(openDevices, 0) << "initialising opens nothing";

    const std::uint32_t first = record(0, 1.0f);
    EXPECT_EQ(openDevices, 1);
    // More than the 4096 samples of a block, so anything left over would show in the next
    // recording's samples.
    devices[0]->feed(0.25f, 5000);
    const std::uint32_t second = record(1, 1.0f);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // Counted at the moment device 1 was started, which proves the order: closing the old device
    // afterwards would leave the same final count of 1 but show 1 here.
    EXPECT_EQ(devices[1]->openDevicesAtStart, 0) << "the previous recording was closed first";
    EXPECT_EQ(openDevices, 1);
    EXPECT_EQ(engine->channelSamples(first, samples), -1);
    EXPECT_EQ(engine->errorCode(), kAudioErrorHandle);
    ASSERT_EQ(engine->channelSamples(second, samples), 8192);
    EXPECT_EQ(samples.back(), 0) << "a new recording starts empty";

    // The device can still be selected and its input set, as record expects; only the start fails.
    devices[0]->opens = false;
    EXPECT_EQ(record(0, 1.0f), 0u);
    EXPECT_EQ(engine->errorCode(), kAudioErrorDeviceOpen);
    // The running recording is closed before the new device is tried, so a failed start leaves
    // nothing recording and the old handle dead.
    EXPECT_EQ(openDevices, 0);
    EXPECT_EQ(engine->channelLevel(second), kLevelFailed);

    // opens is still false here, so not answering takes precedence over failing to open.
    devices[0]->answers = false;  // a sound server that hangs
    EXPECT_EQ(record(0, 1.0f), 0u);
    EXPECT_EQ(engine->errorCode(), kAudioErrorNotAnswering);

    devices[0]->opens = true;
    devices[0]->answers = true;
    record(0, 1.0f);
    // Releasing closes the device and also forgets the selection, so the next start fails as it
    // does on a new engine.
    EXPECT_TRUE(engine->release());
    EXPECT_EQ(openDevices, 0);
    EXPECT_EQ(engine->recordStart(44100, 1, 0), 0u);
    EXPECT_EQ(engine->errorCode(), kAudioErrorNotInitialised);
}

TEST_F(RecordingEngineTest, LevelReportsAFailedStreamUntilTheNextStart) {
    std::uint32_t channel = record(0, 1.0f);
    devices[0]->feed(0.5f, 4096);
    // Reported through the sink, the same way the samples arrive.
    devices[0]->sink->streamFailed();
    EXPECT_EQ(engine->channelLevel(channel), kLevelFailed);
    EXPECT_EQ(engine->errorCode(), kAudioErrorStreamFailed);
    EXPECT_EQ(engine->channelSamples(channel, samples), 8192) << "what was recorded stays readable";
    EXPECT_EQ(samples.back(), 16384);

    // Starting again gives a new handle and clears the failure.
    channel = record(0, 1.0f);
    devices[0]->feed(0.5f, 882);
    EXPECT_EQ(engine->channelLevel(channel), 16384u);
}

// Three seconds without new samples, and twice the latency the device reports: sources that
// deliver in bursts of two seconds and more are not stalled. Before the first samples, five
// seconds, since a sound server may take more than a second to start a source.
TEST_F(RecordingEngineTest, ARecordingThatDeliversNothingLongerThanItsBurstsExplainHasStalled) {
    using std::chrono::milliseconds;
    // Input of 0.5 at a volume of 0.5 is a quarter of full scale, hence the level of 8192 in the
    // steps.
    std::uint32_t channel = record(0, 0.5f);
    struct Step {
        const char* what;
        milliseconds wait;       // before the samples arrive
        std::size_t samples;     // delivered, then the level is asked
        std::uint32_t level;
        // Twice this is added to the three seconds: at 400 ms the limit is 3.8 s, so 3.5 s passes
        // and 3.801 s has stalled.
        milliseconds latency = milliseconds(0);  // as the device reports it
    } const steps[] = {
        {"nothing delivered yet, 1.5 s after the start", milliseconds(1500), 0, 0},
        {"nothing delivered yet, 4.9 s after the start", milliseconds(3400), 0, 0},
        {"first samples", milliseconds(0), 882, 8192},
        {"a burst 2.5 s later", milliseconds(2500), 882, 8192},
        {"3 s after the last burst", milliseconds(3000), 0, 8192},
        {"3.001 s after the last burst", milliseconds(1), 0, kLevelFailed},
        {"delivering again", milliseconds(0), 882, 8192},
        {"3.5 s after it, from a device of 0.4 s latency", milliseconds(3500), 0, 8192, milliseconds(400)},
        {"3.801 s after it", milliseconds(301), 0, kLevelFailed, milliseconds(400)},
        {"samples that came while nobody asked", milliseconds(5000), 100, 8192},
    };
    for (const Step& s : steps) {
        // The clock moves before the samples are fed, so they arrive at the end of the wait. That
        // is why the last step is no stall after 5 s: samples are there when the level is asked.
        now += s.wait;
        devices[0]->reportedLatency = s.latency;
        devices[0]->feed(0.5f, s.samples);
        EXPECT_EQ(engine->channelLevel(channel), s.level) << s.what;
        // Checked only after a failure, since a success leaves the code of an earlier one in
        // place.
        if (s.level == kLevelFailed) {
            EXPECT_EQ(engine->errorCode(), kAudioErrorStreamStalled) << s.what;
        }
    }

    now += milliseconds(2000);
    channel = record(0, 0.5f);
    // Counted from the new start, not from the last samples of the old recording. At 4.999 s the
    // level is a plain 0 and at 5 s exactly it has failed, whereas the three-second limit still
    // passes at exactly 3 s.
    now += milliseconds(4999);
    EXPECT_EQ(engine->channelLevel(channel), 0u) << "a new start waits for its first samples again";
    now += milliseconds(1);
    EXPECT_EQ(engine->channelLevel(channel), kLevelFailed) << "a device that never delivers";
    EXPECT_EQ(engine->errorCode(), kAudioErrorStreamStalled);
}

TEST_F(RecordingEngineTest, SpectrumOfTheNewestSamples) {
    const std::uint32_t channel = record(0, 1.0f);
    // A sine of amplitude 0.5 centred on bin 41, after a block of another tone that must not show.
    devices[0]->feed(0.9f, 3000);
    std::vector<float> sine(4096);
    // Bin 41 means exactly 41 periods in 4096 samples, about 441 Hz at 44100 per second, so the
    // peak lies on the bin's centre.
    for (std::size_t n = 0; n < sine.size(); ++n) sine[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 41 * n / 4096.0));
    // Written straight to the sink, because feed gives samples of one constant value. These 4096
    // push the 3000 earlier ones out of the newest block.
    devices[0]->sink->write(sine.data(), sine.size());
    ASSERT_EQ(engine->channelSpectrum(channel, spectrum), 8192);
    EXPECT_EQ(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin(), 41);
    // A full-scale sine reads 0.5 in its bin, so one of amplitude 0.5 reads 0.25.
    EXPECT_NEAR(spectrum[41], 0.25f, 0.001f);
    EXPECT_LT(spectrum[0], 0.001f) << "no trace of the earlier block";
}

}  // namespace
}  // namespace ws
