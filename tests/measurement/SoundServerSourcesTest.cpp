// SPDX-License-Identifier: GPL-3.0-or-later
// The sound server's sources through libpulse, against a private PulseAudio daemon with null
// sinks and sources loaded and unloaded while the program runs; skipped where none can start.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "tests/PrivateSoundServer.h"
#include "tests/QtPrinters.h"
#include "tests/measurement/CaptureFakes.h"

#include "measurement/AudioCapture.h"
#include "measurement/CaptureStep.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/SoundServerSources.h"

namespace ws {
namespace {

TEST(SoundServerSourcesTest, InputsComeFirstMonitorsAreMarkedAndSharedDescriptionsTellTheNames) {
    const auto captioned = CaptionedSources({{"alsa_output.usb.monitor", "Monitor of USB Audio", true},
                                             {"alsa_input.usb", "USB Audio", false},
                                             {"tunnel.monitor", "Studio", true},
                                             {"alsa_input.pci", "Built-in Audio", false},
                                             {"alsa_input.pci-2", "Built-in Audio", false}});
    std::vector<std::pair<QString, QString>> shown;
    for (const auto& [source, caption] : captioned) shown.emplace_back(source.name, caption);
    const std::vector<std::pair<QString, QString>> expected{{"alsa_input.usb", "USB Audio"},
                                                            {"alsa_input.pci", "Built-in Audio (alsa_input.pci)"},
                                                            {"alsa_input.pci-2", "Built-in Audio (alsa_input.pci-2)"},
                                                            {"alsa_output.usb.monitor", "Monitor of USB Audio"},
                                                            {"tunnel.monitor", "Monitor of Studio"}};
    EXPECT_EQ(shown, expected);
}

// pactl against the private daemon; its standard output, or none when it failed.
std::optional<QString> pactl(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The module's number.
std::optional<QString> loadProbeSink() {
    return pactl({"load-module", "module-null-sink", "sink_name=second", "sink_properties=device.description=Second-Probe"});
}

std::vector<AudioDeviceInfo> devicesOf(AudioLibrary& library) {
    std::vector<AudioDeviceInfo> devices;
    AudioDeviceInfo info;
    for (int device = 0; library.recordDeviceInfo(device, info); ++device) devices.push_back(info);
    return devices;
}

// Polls as the window's timer does, with the capture step reading the recording as the
// acquisition tick does, until done or the time (2 s unless told) has passed.
bool pollUntil(AudioCapture& capture, CaptureStep& step, const std::function<bool()>& done,
               std::chrono::milliseconds time = std::chrono::seconds(2)) {
    for (auto until = std::chrono::steady_clock::now() + time; std::chrono::steady_clock::now() < until;) {
        capture.PollInputDevices();
        step.CaptureAndDrawScope();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    return false;
}

TEST(SoundServerSourcesTest, ListsSourcesByDescriptionBeforePortAudioAndFollowsThemAsTheyComeAndGo) {
    PrivateSoundServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    ASSERT_TRUE(pactl({"load-module", "module-null-source", "source_name=line_in", "description=Line-In"}));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);

    const std::vector<AudioDeviceInfo> devices = devicesOf(*library);
    ASSERT_GE(devices.size(), 2u);
    EXPECT_EQ(devices[0].name, "Line-In");
    EXPECT_EQ(devices[0].id, "line_in");
    EXPECT_EQ(devices[1].name, "Monitor of Null Output") << "monitors after inputs";
    EXPECT_EQ(devices[1].id, "probe.monitor");
    for (std::size_t i = 2; i < devices.size(); ++i) EXPECT_NE(devices[i].id, "probe.monitor") << "the server's sources come first";

    // Remembered from an earlier run, at another place in the list; not there at the start.
    FakeCapture fakes(*library, notifier, 5, QStringLiteral("second.monitor"));
    notifier.stop = &fakes.stop;
    QImage scope(258, 180, QImage::Format_RGB32);
    CaptureStep step(*library, fakes.state, fakes.stop, notifier, scope);
    fakes.capture.BuildInputDeviceMenu(false);
    ASSERT_TRUE(fakes.stop.on);
    EXPECT_EQ(fakes.capture.RememberedDeviceMissing(), "The remembered input device second.monitor is not there: it starts when it appears.");

    const std::optional<QString> module = loadProbeSink();
    ASSERT_TRUE(module);
    const auto recording = [&] { return !fakes.stop.on && fakes.state.RecordChannel != 0; };
    ASSERT_TRUE(pollUntil(fakes.capture, step, recording)) << "the remembered source starts within 2 s of appearing";
    AudioDeviceInfo info;
    ASSERT_TRUE(library->recordDeviceInfo(fakes.capture.AudioInputIdx, info));
    EXPECT_EQ(info.name, "Monitor of Second-Probe");
    EXPECT_EQ(server.recordingStreams(), 1);
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(fakes.capture.RememberedDeviceMissing(), "");

    ASSERT_TRUE(pactl({"unload-module", *module}));
    ASSERT_TRUE(pollUntil(fakes.capture, step, [&] { return fakes.stop.on; })) << "capture stops";
    // Longer than it takes either way of noticing to speak.
    pollUntil(fakes.capture, step, [] { return false; });
    ASSERT_EQ(notifier.messages.size(), 1u) << "one message";
    EXPECT_TRUE(notifier.messages[0].stopOn);
    EXPECT_EQ(fakes.state.RecordChannel, 0u);
    EXPECT_EQ(fakes.state.InputLevel, 0.0);
    EXPECT_FALSE(fakes.state.LevelValid);

    ASSERT_TRUE(loadProbeSink());
    ASSERT_TRUE(pollUntil(fakes.capture, step, recording)) << "capture starts again by itself";
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(server.recordingStreams(), 1);
    fakes.capture.FreeLibrary();
}

// The server itself ends while its source is measured, and comes back: one message, and the
// recording starts again once the server is found again (it is looked for every second).
TEST(SoundServerSourcesTest, ARecordingLostWithTheServerStartsAgainWhenTheServerReturns) {
    PrivateSoundServer server;
    if (!server.problem().empty()) GTEST_SKIP() << server.problem();
    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);
    FakeCapture fakes(*library, notifier, 0, QStringLiteral("probe.monitor"));
    notifier.stop = &fakes.stop;
    QImage scope(258, 180, QImage::Format_RGB32);
    CaptureStep step(*library, fakes.state, fakes.stop, notifier, scope);
    fakes.capture.BuildInputDeviceMenu(false);
    ASSERT_FALSE(fakes.stop.on) << "the remembered source records";

    server.end();
    ASSERT_TRUE(pollUntil(fakes.capture, step, [&] { return fakes.stop.on; })) << "capture stops";
    EXPECT_EQ(fakes.state.RecordChannel, 0u);
    ASSERT_TRUE(server.startAgain()) << server.problem();
    ASSERT_TRUE(pollUntil(fakes.capture, step, [&] { return !fakes.stop.on && fakes.state.RecordChannel != 0; }, std::chrono::seconds(4)))
        << "capture starts again once the server is found again";
    EXPECT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(server.recordingStreams(), 1);
    fakes.capture.FreeLibrary();
}

}  // namespace
}  // namespace ws
