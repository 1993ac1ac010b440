// SPDX-License-Identifier: GPL-3.0-or-later
// A sound server that stops answering (a PulseAudio daemon stopped with SIGSTOP) while the
// program records from it: every device call returns within 3 s, one box per attempt. Runs a
// private daemon with a null sink under a temporary home; skipped where none can be started.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <chrono>
#include <functional>
#include <thread>

#include "tests/PrivateSoundServer.h"
#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "measurement/AudioCapture.h"
#include "measurement/audio/AudioDevices.h"

namespace ws {
namespace {

qint64 millisecondsOf(const std::function<void()>& action) {
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.elapsed();
}

TEST(SoundServerHangTest, ChoosingTheDeviceAgainStopAndQuittingReturnWithin3Seconds) {
    PrivateSoundServer server;
    int pulse = -1;
    if (const std::string problem = PulseProblem(server, pulse); !problem.empty()) GTEST_SKIP() << problem;
    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);
    FakeCapture fakes(*library, notifier, pulse, QStringLiteral("pulse"));
    AudioCapture& capture = fakes.capture;
    FakeStopSwitch& stop = fakes.stop;
    notifier.stop = &stop;
    capture.BuildInputDeviceMenu(false);
    ASSERT_FALSE(stop.on) << "records from the running server: " << (notifier.messages.empty() ? std::string() : notifier.messages[0].text.toStdString());
    ASSERT_TRUE(notifier.messages.empty());
    ASSERT_EQ(server.recordingStreams(), 1);

    server.stop();
    const QString notAnswering = QStringLiteral("The sound server does not answer: pulse.");
    EXPECT_LT(millisecondsOf([&] { capture.ActionAudioInputsChange(pulse, QStringLiteral("pulse")); }), 3000) << "choosing it again";
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, notAnswering);
    EXPECT_TRUE(stop.on);

    stop.on = false;  // the user switches STOP off
    EXPECT_LT(millisecondsOf([&] { capture.AbRockerSwitchStopClick(); }), 3000) << "STOP";
    ASSERT_EQ(notifier.messages.size(), 2u) << "one box for the attempt";
    EXPECT_EQ(notifier.messages[1].text, notAnswering);

    EXPECT_LT(millisecondsOf([&] {
                  capture.FreeLibrary();
                  library.reset();
              }),
              3000)
        << "quitting";
}

// A server that hangs when the program starts: the window is not held back, one box and one
// status text say so, and when the server answers again its devices appear and the remembered
// one starts, without a restart.
TEST(SoundServerHangTest, AServerHungAtStartIsToldOnceAndItsDevicesComeWhenItAnswers) {
    PrivateSoundServer server;
    int pulse = -1;
    if (const std::string problem = PulseProblem(server, pulse); !problem.empty()) GTEST_SKIP() << problem;

    server.stop();
    RecordingNotifier notifier;
    std::unique_ptr<AudioLibrary> library;
    EXPECT_LT(millisecondsOf([&] { library = createRecordingEngine({false, {}, std::chrono::milliseconds(300)}, notifier); }), 1000)
        << "creating the engine";
    FakeCapture fakes(*library, notifier, pulse, QStringLiteral("pulse"));
    AudioCapture& capture = fakes.capture;
    const FakeStopSwitch& stop = fakes.stop;
    EXPECT_LT(millisecondsOf([&] { capture.BuildInputDeviceMenu(false); }), 500);
    EXPECT_TRUE(stop.on);
    QStringList statusTexts;
    const auto pollFor = [&](std::chrono::milliseconds time, const std::function<bool(const InputDeviceUpdate&)>& done) {
        for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
            const InputDeviceUpdate update = capture.PollInputDevices();
            if (!update.status.isEmpty()) statusTexts.append(update.status);
            if (done(update)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    pollFor(std::chrono::milliseconds(3000), [](const InputDeviceUpdate&) { return false; });
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.startsWith(QStringLiteral("The sound server does not answer: "))) << notifier.messages[0].text.toStdString();
    EXPECT_EQ(statusTexts, QStringList{notifier.messages[0].text});
    EXPECT_TRUE(capture.ListingInputDevices());

    server.resume();
    // The server's own sources come first, through its client library; PortAudio's listing that
    // waited brings "pulse", which then starts.
    ASSERT_TRUE(pollFor(std::chrono::seconds(20), [&](const InputDeviceUpdate&) { return !stop.on; })) << "the remembered device records";
    EXPECT_EQ(server.recordingStreams(), 1);
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(statusTexts.size(), 2) << "the status text does not stay";
    EXPECT_EQ(statusTexts.back(), QStringLiteral("The sound server answers again."));
    capture.FreeLibrary();
}

}  // namespace
}  // namespace ws
