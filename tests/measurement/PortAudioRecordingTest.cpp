// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <numbers>
#include <thread>

#include "tests/QtPrinters.h"
#include "tests/WavFile.h"
#include "tests/measurement/CaptureFakes.h"

#include "measurement/AudioCapture.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/PortAudioDevices.h"

namespace ws {
namespace {

constexpr double kSineAmplitude = 10000.0;
constexpr double kSineFrequency = 440.0;
const QString kVirtualDevice = QStringLiteral("wheelsight_sine");
// The same sine from a device that offers 48000 samples per second only, as the raw device of
// a 48 kHz interface does: its plug has no rate converter to offer other rates with.
const QString kVirtualDevice48000 = QStringLiteral("wheelsight_sine_48000");

// A home folder whose .asoundrc defines ALSA capture devices that read a raw file of a 440 Hz
// sine (16-bit, mono) as fast as it is read. HOME points to it while the test runs, so PortAudio,
// initialised afterwards, finds the devices.
class VirtualAlsaHome {
public:
    VirtualAlsaHome() : oldHome_(qgetenv("HOME")) {
        QString devices;
        for (const auto& [name, rate] : {std::pair{kVirtualDevice, 44100}, std::pair{kVirtualDevice48000, 48000}}) {
            const QString raw = dir_.filePath(QStringLiteral("sine%1.raw").arg(rate));
            QByteArray bytes;
            const int samples = 120 * rate;  // the device delivers about 25 million samples a second
            bytes.reserve(samples * 2);
            for (int n = 0; n < samples; ++n) {
                const auto s = static_cast<std::int16_t>(std::lround(kSineAmplitude * std::sin(2 * std::numbers::pi * kSineFrequency * n / rate)));
                bytes.append(static_cast<char>(s & 0xFF));
                bytes.append(static_cast<char>((s >> 8) & 0xFF));
            }
            writeFile(raw, bytes);
            devices += QStringLiteral(R"(
pcm.%1_file {
    type file
    slave.pcm "null"
    file "/dev/null"
    infile "%2"
    format "raw"
}
pcm.%1 {
    type plug
    slave {
        pcm "%1_file"
        format S16_LE
        rate %3
        channels 1
    }
    rate_converter "none_at_all"
}
)").arg(name, raw).arg(rate);
        }
        writeFile(dir_.filePath(QStringLiteral(".asoundrc")), devices.toUtf8());
        qputenv("HOME", QFile::encodeName(dir_.path()));
    }
    ~VirtualAlsaHome() { qputenv("HOME", oldHome_); }
    QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

private:
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

std::vector<QString> deviceNames(AudioLibrary& library) {
    std::vector<QString> names;
    AudioDeviceInfo info;
    for (int i = 0; library.recordDeviceInfo(i, info); ++i) names.push_back(info.name);
    return names;
}

TEST(PortAudioRecordingTest, ListsDevicesThenTheSimulatedGeneratorThenReplays) {
    VirtualAlsaHome home;
    ASSERT_TRUE(writeWav(home.path("replay.wav"), 44100, 1, std::vector<short>(4410, 3000)));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({true, {home.path("replay.wav")}}, notifier);
    EXPECT_TRUE(notifier.messages.empty());
    const auto names = deviceNames(*library);
    EXPECT_NE(std::find(names.begin(), names.end(), kVirtualDevice), names.end()) << "the virtual device is listed";
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[names.size() - 2], SimulatedGeneratorName()) << "after every PortAudio device";
    EXPECT_EQ(names.back(), ReplayDeviceName(home.path("replay.wav"), 0, 1));
}

// A device plugged in after the start: opening the menu lists it once PortAudio has been
// initialised anew, and the remembered device starts when it appears, without a restart.
TEST(PortAudioRecordingTest, ADevicePluggedInAfterTheStartIsListedAndTheRememberedOneStarts) {
    VirtualAlsaHome home;
    RecordingNotifier notifier;
    int remembered = -1;
    {
        auto before = createRecordingEngine({}, notifier);
        const auto names = deviceNames(*before);
        remembered = static_cast<int>(std::find(names.begin(), names.end(), kVirtualDevice) - names.begin());
        ASSERT_LT(remembered, static_cast<int>(names.size()));
    }
    // Unplugged: ALSA's configuration without the devices.
    const QString config = home.path(".asoundrc");
    QFile::rename(config, config + QStringLiteral(".away"));
    auto library = createRecordingEngine({}, notifier);
    const auto unplugged = deviceNames(*library);
    ASSERT_EQ(std::find(unplugged.begin(), unplugged.end(), kVirtualDevice), unplugged.end());

    FakeCapture fakes(*library, notifier, remembered, kVirtualDevice);
    AudioCapture& capture = fakes.capture;
    FakeStopSwitch& stop = fakes.stop;
    const MeasurementState& state = fakes.state;
    capture.BuildInputDeviceMenu(false);
    EXPECT_TRUE(stop.on);
    EXPECT_FALSE(capture.PollInputDevices().items) << "nothing changed";

    QFile::rename(config + QStringLiteral(".away"), config);
    ASSERT_TRUE(capture.RefreshInputDevices());
    InputDeviceUpdate update;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5); !update.items && std::chrono::steady_clock::now() < until;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        update = capture.PollInputDevices();
    }
    ASSERT_TRUE(update.items) << "the new list came";
    ASSERT_LT(remembered, static_cast<int>(update.items->size()));
    EXPECT_EQ((*update.items)[static_cast<std::size_t>(remembered)].caption, kVirtualDevice);
    EXPECT_TRUE((*update.items)[static_cast<std::size_t>(remembered)].checked);
    EXPECT_FALSE(stop.on) << "the remembered device records";
    EXPECT_NE(state.RecordChannel, 0u);
    EXPECT_TRUE(notifier.messages.empty()) << notifier.messages[0].text.toStdString();

    // Measuring: the list stays as it is, and the recording runs on.
    EXPECT_FALSE(capture.RefreshInputDevices());
    // STOP on: the recording is closed so that the list can be read anew; STOP off starts it again.
    stop.on = true;
    EXPECT_TRUE(capture.RefreshInputDevices());
    capture.FreeLibrary();
}

// A device that cannot run at 44100 runs at its own rate and is converted on the way into the
// ring: it reads as the one that runs at 44100.
TEST(PortAudioRecordingTest, RecordsAVirtualAlsaDeviceAtItsOwnRate) {
    VirtualAlsaHome home;
    RecordingNotifier notifier;
    auto library = createRecordingEngine({}, notifier);
    const auto names = deviceNames(*library);
    for (const auto& [name, rate] : {std::pair{kVirtualDevice, 44100}, std::pair{kVirtualDevice48000, 48000}}) {
        const auto found = std::find(names.begin(), names.end(), name);
        ASSERT_NE(found, names.end()) << name.toStdString() << " is listed";
        const int device = static_cast<int>(found - names.begin());
        AudioDeviceInfo info;
        ASSERT_TRUE(library->recordDeviceInfo(device, info));
        EXPECT_EQ(info.sampleRate, 0) << "not known before it records";

        ASSERT_TRUE(library->recordInit(device));
        ASSERT_TRUE(library->recordSetInput(kMasterInput, kInputOn, 1.0f));
        const std::uint32_t channel = library->recordStart(44100, 1, 0);
        ASSERT_NE(channel, 0u) << name.toStdString() << ": error " << library->errorCode();
        ASSERT_TRUE(library->recordDeviceInfo(device, info));
        EXPECT_EQ(info.sampleRate, rate) << name.toStdString();

        // The converter's filter starts from silence: the samples that count come after it.
        std::array<std::int16_t, kSampleCount> samples{};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            library->channelSamples(channel, samples);
            if (std::all_of(samples.begin(), samples.begin() + 100, [](std::int16_t s) { return s != 0; })) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::array<float, kSpectrumBins> spectrum{};
        ASSERT_EQ(library->channelSpectrum(channel, spectrum), 8192);
        const std::uint32_t level = library->channelLevel(channel);

        EXPECT_NEAR(static_cast<double>(level), kSineAmplitude, 0.005 * kSineAmplitude) << name.toStdString();
        const auto peakBin = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
        EXPECT_EQ(peakBin, std::lround(kSineFrequency * 4096 / 44100)) << name.toStdString();
        // Amplitude 10000 of 32768, half of it in the bin of a full-scale sine, less the window's
        // loss for a sine 0.13 bins off the bin's centre.
        EXPECT_NEAR(spectrum[static_cast<std::size_t>(peakBin)], 0.5 * kSineAmplitude / 32768, 0.01) << name.toStdString();
    }
    EXPECT_TRUE(library->release());
}

TEST(PortAudioRecordingTest, DeliversTwentyMillisecondsAWakeUp) {
    VirtualAlsaHome home;
    auto devices = ListPortAudioDevices();
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](const auto& device) { return device->name() == kVirtualDevice; });
    ASSERT_NE(found, devices.end());
    CountingSink sink;
    ASSERT_TRUE((*found)->start(sink));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sink.samples.load() < 20 * kCaptureBlock && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    (*found)->stop();
    EXPECT_GE(sink.samples.load(), 20 * kCaptureBlock);
    EXPECT_EQ(sink.otherBlocks.load(), 0u);
}

TEST(PortAudioRecordingTest, ARecordingThatCannotBeReplayedIsReportedAndLeftOut) {
    VirtualAlsaHome home;
    ASSERT_TRUE(writeWav(home.path("4k.wav"), 4000, 1, std::vector<short>(400, 3000)));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, {home.path("4k.wav")}}, notifier);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.contains(QStringLiteral("4000 samples per second"))) << notifier.messages[0].text.toStdString();
    const auto names = deviceNames(*library);
    EXPECT_EQ(std::count(names.begin(), names.end(), ReplayDeviceName(home.path("4k.wav"), 0, 1)), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), SimulatedGeneratorName()), 0);
}

TEST(PortAudioRecordingTest, ARecordingWithSamplesThatAreNotNumbersIsReplayedWithANotice) {
    VirtualAlsaHome home;
    std::vector<float> samples(4410, 0.25f);
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(writeWav(home.path("float.wav"), 44100, 1, samples));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, {home.path("float.wav")}}, notifier);
    // The file is read as it plays: what it holds is told in the device's hint once played.
    EXPECT_TRUE(notifier.messages.empty());
    const auto names = deviceNames(*library);
    const int device = static_cast<int>(names.size()) - 1;
    EXPECT_EQ(names.back(), ReplayDeviceName(home.path("float.wav"), 0, 1));
    ASSERT_TRUE(library->recordInit(device));
    const std::uint32_t channel = library->recordStart(44100, 1, 0);
    ASSERT_NE(channel, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::array<std::int16_t, kSampleCount> read{};
    library->channelSamples(channel, read);
    AudioDeviceInfo info;
    ASSERT_TRUE(library->recordDeviceInfo(device, info));
    EXPECT_EQ(DeviceHint(info), "Records at 44100 samples per second; 1 samples that are not numbers measured as silence");
}

// A probe may sit on either input of a stereo recorder: each channel is a device of its own,
// never a mix of both.
TEST(PortAudioRecordingTest, AStereoRecordingIsReplayedAsOneDevicePerChannel) {
    VirtualAlsaHome home;
    std::vector<short> frames;
    for (int n = 0; n < 4410; ++n) frames.insert(frames.end(), {3000, -1000});
    ASSERT_TRUE(writeWav(home.path("stereo.wav"), 44100, 2, frames));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, {home.path("stereo.wav")}}, notifier);
    EXPECT_TRUE(notifier.messages.empty());
    const auto names = deviceNames(*library);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Recording: stereo.wav, channel 1");
    EXPECT_EQ(names.back(), "Recording: stereo.wav, channel 2");
    EXPECT_EQ(names.back(), ReplayDeviceName(home.path("stereo.wav"), 1, 2));

    struct Case {
        int device;
        std::int16_t sample;
    } const cases[] = {{static_cast<int>(names.size()) - 2, 3000}, {static_cast<int>(names.size()) - 1, -1000}};
    for (const Case& c : cases) {
        ASSERT_TRUE(library->recordInit(c.device));
        ASSERT_TRUE(library->recordSetInput(kMasterInput, kInputOn, 1.0f));
        const std::uint32_t channel = library->recordStart(44100, 1, 0);
        ASSERT_NE(channel, 0u) << "error " << library->errorCode();
        std::array<std::int16_t, kSampleCount> samples{};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (samples.back() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            library->channelSamples(channel, samples);
        }
        EXPECT_EQ(samples.back(), c.sample) << names[static_cast<std::size_t>(c.device)].toStdString();
    }
    EXPECT_TRUE(library->release());
}

TEST(SoundServerFirstOrderTest, SharedDevicesFirstRawHardwareLast) {
    const QStringList names = {"HDA Intel PCH: ALC892 Analog (hw:0,0)", "sysdefault", "pulse", "hw:1,0",
                               "USB Audio: - (hw:2,0)", "default", "pipewire", "dsnoop", "defaults"};
    std::vector<QString> ordered;
    for (int i : SoundServerFirstOrder(names)) ordered.push_back(names[i]);
    const std::vector<QString> expected = {"pulse", "default", "pipewire", "sysdefault", "dsnoop", "defaults",
                                           "HDA Intel PCH: ALC892 Analog (hw:0,0)", "hw:1,0", "USB Audio: - (hw:2,0)"};
    EXPECT_EQ(ordered, expected);
}

}  // namespace
}  // namespace ws
