// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "tests/QtPrinters.h"
#include "tests/WavFile.h"

#include "common/NumberFormat.h"
#include "common/QPainterCanvas.h"
#include "measurement/AcquisitionCycle.h"
#include "measurement/CaptureStep.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/RecordingEngine.h"
#include "table/LevelTable.h"
#include "tests/measurement/CaptureFakes.h"
#include "tests/measurement/SteppedTick.h"
#include "measurement/audio/AudioDevices.h"
#include "measurement/audio/GeneratedDevices.h"
#include "measurement/audio/RecordingFile.h"
#include "measurement/audio/RecordingRing.h"
#include "measurement/audio/SimulatedGenerator.h"

namespace ws {
namespace {

std::vector<float> render(SampleGenerator& generator, std::size_t count) {
    std::vector<float> out(count, 99.0f);
    generator.render(out.data(), count);
    return out;
}

class RecordingFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(RecordingFileTest, ReadsOneChannelAndLoopsOrEndsInSilence) {
    // Stereo: left 0.5, 0.25, -0.5; right -0.5, 0.25, 0.0 of full scale. Mixed, the first
    // sample would cancel to 0.
    ASSERT_TRUE(writeWav(path("stereo.wav"), 44100, 2, std::vector<short>{16384, -16384, 8192, 8192, -16384, 0}));
    ASSERT_TRUE(writeWav(path("mono.wav"), 44100, 1, std::vector<short>{8192, -8192}));
    struct Case {
        const char* file;
        int channel;
        bool loop;
        std::vector<float> expected;
    } const cases[] = {
        {"stereo.wav", 0, true, {0.5f, 0.25f, -0.5f, 0.5f, 0.25f, -0.5f, 0.5f}},
        {"stereo.wav", 0, false, {0.5f, 0.25f, -0.5f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"stereo.wav", 1, true, {-0.5f, 0.25f, 0.0f, -0.5f, 0.25f, 0.0f, -0.5f}},
        {"mono.wav", 0, false, {0.25f, -0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        QString error;
        auto file = RecordingFile::open(path(c.file), c.channel, c.loop, error);
        ASSERT_NE(file, nullptr) << error.toStdString();
        EXPECT_EQ(file->channels(), QString::fromLatin1(c.file) == "stereo.wav" ? 2 : 1);
        EXPECT_EQ(render(*file, 7), c.expected) << c.file << " channel " << c.channel << (c.loop ? ", looping" : "");
        EXPECT_EQ(file->silencedNotice(), QString());
    }
}

TEST_F(RecordingFileTest, SamplesThatAreNotNumbersAreSilence) {
    // Stereo floating point: infinity in the left channel, a NaN in the right, and a sample near
    // the float limit in each.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(writeWav(path("float.wav"), 44100, 2, std::vector<float>{0.5f, nan, inf, -0.25f, 3e38f, 3e38f, 0.5f, 0.25f}));
    struct Case {
        int channel;
        std::vector<float> expected;
    } const cases[] = {
        {0, {0.5f, 0.0f, 3e38f, 0.5f, 0.5f, 0.0f}},
        {1, {0.0f, -0.25f, 3e38f, 0.25f, 0.0f, -0.25f}},
    };
    for (const Case& c : cases) {
        QString error;
        auto file = RecordingFile::open(path("float.wav"), c.channel, true, error);
        ASSERT_NE(file, nullptr) << error.toStdString();
        // Counted as they are read, once however often the file loops.
        EXPECT_EQ(file->nonFiniteSamples(), 0) << c.channel;
        EXPECT_EQ(render(*file, 6), c.expected) << c.channel;
        EXPECT_EQ(file->nonFiniteSamples(), 1) << c.channel;
        EXPECT_EQ(file->silencedNotice(),
                  QStringLiteral("The recording %1 holds 1 samples that are not numbers (NaN or infinite). They are measured as silence.")
                      .arg(QDir::toNativeSeparators(path("float.wav"))));
        EXPECT_EQ(file->notice(), "1 samples that are not numbers measured as silence");
    }
}

TEST_F(RecordingFileTest, SamplesNearTheFloatLimitStayNumbersThroughTheConverter) {
    // Found by fuzzing: at another rate than 44100 such samples came out of the converter as
    // infinity.
    std::vector<float> damaged(4800, 0.25f);
    for (std::size_t n = 0; n < damaged.size(); n += 7) damaged[n] = n % 2 == 0 ? 6e37f : -3e38f;
    ASSERT_TRUE(writeWav(path("damaged48k.wav"), 48000, 1, damaged));
    QString error;
    auto file = RecordingFile::open(path("damaged48k.wav"), 0, false, error);
    ASSERT_NE(file, nullptr) << error.toStdString();
    std::vector<float> block(static_cast<std::size_t>(file->frames()));
    file->render(block.data(), block.size());
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float sample) { return std::isfinite(sample); }));
}

TEST_F(RecordingFileTest, RefusesWhatItCannotReplay) {
    ASSERT_TRUE(writeWav(path("4k.wav"), 4000, 1, std::vector<short>{100, 200}));
    QFile text(path("notes.wav"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a recording\n");
    text.close();
    const auto shown = [this](const char* name) { return QDir::toNativeSeparators(path(name)); };
    QString error;
    EXPECT_EQ(RecordingFile::open(path("4k.wav"), 0, true, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The recording %1 has 4000 samples per second. Recordings from 8000 to 384000 samples per second can be measured.")
                         .arg(shown("4k.wav")));
    // Unreadable files: the file and libsndfile's reason.
    for (const char* name : {"notes.wav", "missing.wav"}) {
        const QString start = QStringLiteral("Cannot read the recording %1:\n").arg(shown(name));
        EXPECT_EQ(RecordingFile::open(path(name), 0, true, error), nullptr) << name;
        EXPECT_TRUE(error.startsWith(start)) << error.toStdString();
        EXPECT_GT(error.size(), start.size()) << error.toStdString();
    }
    ASSERT_TRUE(writeWav(path("stereo.wav"), 44100, 2, std::vector<short>{100, 200}));
    ASSERT_TRUE(writeWav(path("mono.wav"), 44100, 1, std::vector<short>{100, 200}));
    EXPECT_EQ(RecordingFile::open(path("stereo.wav"), 2, true, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The recording %1 has 2 channels: there is no channel 3.").arg(shown("stereo.wav")));
    EXPECT_EQ(RecordingFile::open(path("mono.wav"), 1, true, error), nullptr);
    EXPECT_EQ(error, QStringLiteral("The recording %1 has 1 channel: there is no channel 2.").arg(shown("mono.wav")));
}

// Bytes this process has read from files so far.
std::uint64_t BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toULongLong();
    return 0;
}

// A recorder's 2 GB of four channels whose header claims 4 GB: its replay devices are there
// after reading the header, and playing reads the file block by block.
TEST_F(RecordingFileTest, ALargeRecordingIsReadOnlyAsItPlays) {
    if (BytesRead() == 0) GTEST_SKIP() << "no /proc/self/io to count what is read";
    const auto le = [](std::uint32_t v, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
        return out;
    };
    const int channels = 4;
    QByteArray header = "RIFF" + le(0xFFFFFFF0u, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(channels, 2) + le(44100, 4) +
                        le(44100 * 2 * channels, 4) + le(2 * channels, 2) + le(16, 2) + "data" + le(0xFFFFFFC8u, 4);
    QFile file(path("recorder.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(header);
    // Sparse: the zeros take no room on the disk.
    ASSERT_TRUE(file.resize(qint64{2} << 30));
    file.close();

    RecordingNotifier notifier;
    const std::uint64_t before = BytesRead();
    std::vector<std::unique_ptr<DeviceSource>> devices = ReplayDevices({path("recorder.wav")}, notifier);
    const std::uint64_t opening = BytesRead() - before;
    EXPECT_TRUE(notifier.messages.empty());
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[3]->name(), "Recording: recorder.wav, channel 4");
    EXPECT_LT(opening, 1u << 20) << "bytes read before the devices were there";
    EXPECT_TRUE(devices[0]->notice().startsWith("the header of this recording is damaged; 6087.0 s read; 0:00 of 1:41:26 played"))
        << devices[0]->notice().toStdString();

    // A second of playing reads about a second of the file (44100 frames of 8 bytes), once.
    std::chrono::steady_clock::time_point now{};
    QString error;
    auto recording = RecordingFile::open(path("recorder.wav"), 2, true, error);
    ASSERT_TRUE(recording) << error.toStdString();
    PacedDevice device(QStringLiteral("replay"), std::move(recording), [&now] { return now; });
    CountingSink sink;
    ASSERT_TRUE(device.start(sink));
    const std::uint64_t beforePlaying = BytesRead();
    now += std::chrono::seconds(1);
    device.deliverDue();
    const std::uint64_t playing = BytesRead() - beforePlaying;
    EXPECT_GE(sink.samples.load(), 44000u);
    EXPECT_LT(playing, 4u * 44100u * 8u) << "bytes read for a second of playing";
    EXPECT_TRUE(device.notice().contains("0:01 of 1:41:26 played")) << device.notice().toStdString();
}

// At the designed gain (volume 0.8) and fine calibration (0.85), peak / 200 x 0.85 mV shows a
// level near the factory level; each wheel sounds for a second at its nominal frequency.
TEST(SimulatedGeneratorTest, PlaysTheTonewheelsInTurnNearTheirFactoryLevels) {
    SimulatedGenerator generator;
    for (int tonewheel : {1, 2, 3}) {
        const auto samples = render(generator, SimulatedGenerator::kSamplesPerTonewheel);
        float peak = 0.0f;
        int risingZeroCrossings = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            peak = std::max(peak, std::abs(samples[i]));
            if (i > 0 && samples[i - 1] < 0.0f && samples[i] >= 0.0f) ++risingZeroCrossings;
        }
        const double shownMillivolts = peak * 32768 * 0.8 / 200 * 0.85;
        const double factory = FactoryLevel[static_cast<std::size_t>(tonewheel)];
        EXPECT_NEAR(shownMillivolts, factory, 0.1 * factory) << tonewheel;
        EXPECT_NEAR(risingZeroCrossings, TonewheelFreq[static_cast<std::size_t>(tonewheel)], 1.5) << tonewheel;
    }
    for (int tonewheel = 1; tonewheel <= kMeasuredTonewheels; ++tonewheel) {
        const auto tone = SimulatedGenerator::toneOf(tonewheel);
        EXPECT_GE(tone.second, 0.02);
        EXPECT_LE(tone.second, 0.04);
        EXPECT_GE(tone.third, 0.01);
        EXPECT_LE(tone.third, 0.03);
    }
}

// The whole program's view of the simulated device: the real tick at the designed input gain
// (volume 0.8) and fine calibration fills the rows of the wheels played with about their factory
// levels, and above the pedal range (where the analysis's harmonic windows still overlap the
// fundamental) with their 2nd and 3rd harmonics.
TEST(SimulatedGeneratorTest, TheTickShowsTheFactoryLevelsAndHarmonics) {
    SteppedTick run(std::make_unique<SimulatedGenerator>());
    const LevelTable& table = run.table;
    constexpr int kPlayed = 14;
    for (int tick = 0; tick < kPlayed * 44100 / 2646; ++tick) run.tick(2646);
    for (int tonewheel = 1; tonewheel <= kPlayed; ++tonewheel) {
        const double factory = FactoryLevel[static_cast<std::size_t>(tonewheel)];
        EXPECT_NEAR(TextToNumber(table.cell(ColLevel, tonewheel)), factory, 0.1 * factory) << tonewheel;
    }
    for (int tonewheel : {13, 14}) {
        const auto tone = SimulatedGenerator::toneOf(tonewheel);
        EXPECT_NEAR(TextToNumber(table.cell(ColK2, tonewheel)), 100 * tone.second, 0.5) << tonewheel;
        EXPECT_NEAR(TextToNumber(table.cell(ColK2 + 1, tonewheel)), 100 * tone.third, 0.5) << tonewheel;
    }
    for (int row = kPlayed + 1; row < table.rowCount(); ++row) ASSERT_EQ(table.cell(ColLevel, row), "0") << row;
    EXPECT_TRUE(run.notifier.messages.empty());
}

struct ConstantGenerator final : SampleGenerator {
    void render(float* out, std::size_t count) override { std::fill(out, out + count, 0.25f); }
};

// Whole blocks of 20 ms as they come due by the clock, computed only when asked for; after a long
// gap the missed time is skipped, not delivered at once.
TEST(PacedDeviceTest, DeliversTheBlocksDueByTheClockUntilStopped) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    PacedDevice device(QStringLiteral("paced"), std::make_unique<ConstantGenerator>(), [&now] { return now; });
    CountingSink sink;
    device.deliverDue();
    EXPECT_EQ(sink.samples.load(), 0u) << "not started";
    ASSERT_TRUE(device.start(sink));
    const struct {
        int atMilliseconds;
        std::size_t delivered;
    } steps[] = {{0, 0}, {19, 0}, {20, 882}, {39, 882}, {100, 5 * 882}, {1100, 55 * 882},
                 // Five seconds without a read: one block, not 250.
                 {6100, 56 * 882}, {6120, 57 * 882}};
    const auto started = now;
    for (const auto& step : steps) {
        now = started + std::chrono::milliseconds(step.atMilliseconds);
        device.deliverDue();
        EXPECT_EQ(sink.samples.load(), step.delivered) << step.atMilliseconds << " ms";
    }
    EXPECT_EQ(sink.otherBlocks.load(), 0u) << "20 ms at a time";
    device.stop();
    now += std::chrono::seconds(1);
    device.deliverDue();
    EXPECT_EQ(sink.samples.load(), 57u * 882) << "nothing after stop";
}

TEST(SteppedDeviceTest, DeliversOnlyWhatItIsAskedFor) {
    SteppedDevice device(QStringLiteral("stepped"), std::make_unique<ConstantGenerator>());
    CountingSink sink;
    device.advance(100);
    EXPECT_EQ(sink.samples.load(), 0u) << "not started";
    ASSERT_TRUE(device.start(sink));
    device.advance(2646);
    device.advance(10000);
    EXPECT_EQ(sink.samples.load(), 12646u);
    device.stop();
    device.advance(100);
    EXPECT_EQ(sink.samples.load(), 12646u);
}

}  // namespace
}  // namespace ws
