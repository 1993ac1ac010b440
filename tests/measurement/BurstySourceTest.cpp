// SPDX-License-Identifier: GPL-3.0-or-later
// A source that delivers in bursts: PulseAudio's sine source hands out about two seconds at a
// time, as network, Bluetooth and some USB sources do. Recorded through the ALSA device "pulse"
// of a private daemon; skipped where none can be started.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <thread>

#include "tests/PrivateSoundServer.h"
#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "measurement/AudioCapture.h"
#include "measurement/audio/AudioDevices.h"

namespace ws {
namespace {

TEST(BurstySourceTest, BurstsSecondsApartKeepMeasuring) {
    PrivateSoundServer server;
    int pulse = -1;
    if (const std::string problem = PulseProblem(server, pulse); !problem.empty()) GTEST_SKIP() << problem;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {"load-module", "module-sine-source", "source_name=sine", "rate=44100", "frequency=440"});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) GTEST_SKIP() << "no module-sine-source: " << pactl.readAllStandardError().toStdString();
    qputenv("PULSE_SOURCE", "sine");  // the server's destructor puts the variable back
    // The server's new source is listed before the ALSA devices: "pulse" has moved.
    ASSERT_EQ(PulseProblem(server, pulse), "");

    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);
    FakeCapture fakes(*library, notifier, pulse, QStringLiteral("pulse"));
    MeasurementState& state = fakes.state;
    fakes.capture.BuildInputDeviceMenu(false);
    ASSERT_FALSE(fakes.stop.on) << (notifier.messages.empty() ? std::string() : notifier.messages[0].text.toStdString());

    // 8 s of ticks: the level never reads as failed, and the sine arrives in bursts.
    std::array<std::int16_t, kSampleCount> samples{};
    std::uint64_t lastEnd = 0;
    int failed = 0, withNewSamples = 0, ticks = 0, loud = 0;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8); std::chrono::steady_clock::now() < end; ++ticks) {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        const std::uint32_t level = library->channelLevel(state.RecordChannel);
        if (level == kLevelFailed) ++failed;
        if (level > 1000 && level != kLevelFailed) ++loud;
        library->channelSamples(state.RecordChannel, samples);
        const std::uint64_t at = library->channelPosition(state.RecordChannel);
        if (at != lastEnd) ++withNewSamples;
        lastEnd = at;
    }
    fakes.capture.FreeLibrary();
    EXPECT_EQ(failed, 0) << "ticks whose level read as failed, of " << ticks;
    EXPECT_GT(loud, ticks / 2) << "ticks that read the sine";
    EXPECT_GT(lastEnd, 44100u * 5) << "samples delivered in 8 s";
    // A source that delivered steadily would bring new samples nearly every tick.
    RecordProperty("ticks with new samples", withNewSamples);
    RecordProperty("ticks", ticks);
    EXPECT_LT(withNewSamples, ticks / 4) << "the source delivered steadily, not in bursts: this test shows nothing here";
}

}  // namespace
}  // namespace ws
