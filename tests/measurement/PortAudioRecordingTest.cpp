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

#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/PortAudioDevices.h"

namespace ws {
namespace {

constexpr double kSineAmplitude = 10000.0;
constexpr double kSineFrequency = 440.0;
const QString kVirtualDevice = QStringLiteral("wheelsight_sine");

// A home folder whose .asoundrc defines an ALSA capture device that reads a raw file of a 440 Hz
// sine (16-bit, mono, 44100 per second) as fast as it is read. HOME points to it while the test
// runs, so PortAudio, initialised afterwards, finds the device.
class VirtualAlsaHome {
public:
    VirtualAlsaHome() : oldHome_(qgetenv("HOME")) {
        const QString raw = dir_.filePath(QStringLiteral("sine.raw"));
        QByteArray bytes;
        const int samples = 120 * 44100;  // the device delivers about 25 million samples a second
        bytes.reserve(samples * 2);
        for (int n = 0; n < samples; ++n) {
            const auto s = static_cast<std::int16_t>(std::lround(kSineAmplitude * std::sin(2 * std::numbers::pi * kSineFrequency * n / 44100)));
            bytes.append(static_cast<char>(s & 0xFF));
            bytes.append(static_cast<char>((s >> 8) & 0xFF));
        }
        writeFile(raw, bytes);
        writeFile(dir_.filePath(QStringLiteral(".asoundrc")), QStringLiteral(R"(
pcm.wheelsight_sine_file {
    type file
    slave.pcm "null"
    file "/dev/null"
    infile "%1"
    format "raw"
}
pcm.%2 {
    type plug
    slave {
        pcm "wheelsight_sine_file"
        format S16_LE
        rate 44100
        channels 1
    }
}
)").arg(raw, kVirtualDevice).toUtf8());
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

TEST(PortAudioRecordingTest, RecordsAVirtualAlsaDevice) {
    VirtualAlsaHome home;
    ASSERT_TRUE(writeWav(home.path("replay.wav"), 44100, 1, std::vector<short>(4410, 3000)));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({true, home.path("replay.wav")}, notifier);
    EXPECT_TRUE(notifier.messages.empty());

    const auto names = deviceNames(*library);
    const auto found = std::find(names.begin(), names.end(), kVirtualDevice);
    ASSERT_NE(found, names.end()) << "the virtual device is listed";
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[names.size() - 2], SimulatedGeneratorName()) << "after every PortAudio device";
    EXPECT_EQ(names.back(), ReplayDeviceName(home.path("replay.wav"), 0, 1));
    const int device = static_cast<int>(found - names.begin());

    ASSERT_TRUE(library->recordInit(device));
    ASSERT_TRUE(library->recordSetInput(kMasterInput, kInputOn, 1.0f));
    const std::uint32_t channel = library->recordStart(44100, 1, 0);
    ASSERT_NE(channel, 0u) << "error " << library->errorCode();

    std::array<std::int16_t, kSampleCount> samples{};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (samples.front() == 0 && samples[1] == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        library->channelSamples(channel, samples);
    }
    std::array<float, kSpectrumBins> spectrum{};
    ASSERT_EQ(library->channelSpectrum(channel, spectrum), 8192);
    const std::uint32_t level = library->channelLevel(channel);

    EXPECT_NEAR(static_cast<double>(level), kSineAmplitude, 3.0);
    const auto peakBin = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ(peakBin, std::lround(kSineFrequency * 4096 / 44100));
    // Amplitude 10000 of 32768, half of it in the bin of a full-scale sine, less the window's
    // loss for a sine 0.13 bins off the bin's centre.
    EXPECT_NEAR(spectrum[static_cast<std::size_t>(peakBin)], 0.5 * kSineAmplitude / 32768, 0.01);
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
    ASSERT_TRUE(writeWav(home.path("48k.wav"), 48000, 1, std::vector<short>(480, 3000)));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, home.path("48k.wav")}, notifier);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.contains(QStringLiteral("48000 samples per second"))) << notifier.messages[0].text.toStdString();
    const auto names = deviceNames(*library);
    EXPECT_EQ(std::count(names.begin(), names.end(), ReplayDeviceName(home.path("48k.wav"), 0, 1)), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), SimulatedGeneratorName()), 0);
}

TEST(PortAudioRecordingTest, ARecordingWithSamplesThatAreNotNumbersIsReplayedWithANotice) {
    VirtualAlsaHome home;
    std::vector<float> samples(4410, 0.25f);
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(writeWav(home.path("float.wav"), 44100, 1, samples));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, home.path("float.wav")}, notifier);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].text.contains(QStringLiteral("holds 1 samples that are not numbers"))) << notifier.messages[0].text.toStdString();
    const auto names = deviceNames(*library);
    EXPECT_EQ(names.back(), ReplayDeviceName(home.path("float.wav"), 0, 1));
}

// A probe may sit on either input of a stereo recorder: each channel is a device of its own,
// never a mix of both.
TEST(PortAudioRecordingTest, AStereoRecordingIsReplayedAsOneDevicePerChannel) {
    VirtualAlsaHome home;
    std::vector<short> frames;
    for (int n = 0; n < 4410; ++n) frames.insert(frames.end(), {3000, -1000});
    ASSERT_TRUE(writeWav(home.path("stereo.wav"), 44100, 2, frames));
    RecordingNotifier notifier;
    auto library = createRecordingEngine({false, home.path("stereo.wav")}, notifier);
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
