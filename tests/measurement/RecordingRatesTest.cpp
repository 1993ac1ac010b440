// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings at other rates than 44100 per second, converted on reading: the same tone reads the
// same through the whole acquisition tick at any rate, and what cannot be read is refused.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <sndfile.h>
#include <numbers>
#include <sys/stat.h>
#include <vector>

#include "tests/QtPrinters.h"
#include "tests/WavFile.h"
#include "tests/measurement/SteppedTick.h"

#include "measurement/Tonewheels.h"
#include "measurement/audio/RecordingFile.h"

namespace ws {
namespace {

// k2 to k7 of every tone, per cent of the fundamental.
constexpr std::array<double, 6> kHarmonics = {3.0, 2.0, 1.5, 1.0, 0.8, 0.5};

// A tonewheel's tone as a recorder at rate would write it (16-bit), with the harmonics of
// kHarmonics that lie below 20 kHz, which every rate from 44100 up holds. It fades in and out
// over 5 ms, as a recorder's band limit makes it do: cut off within one sample, it would ring
// once converted, and the last ticks would read the ringing.
std::vector<short> tone(int tonewheel, int rate, double seconds, double amplitude = 6000.0) {
    const double f = TonewheelFreq[static_cast<std::size_t>(tonewheel)];
    std::vector<short> samples(static_cast<std::size_t>(seconds * rate));
    const double ramp = rate / 200.0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double p = 2 * std::numbers::pi * f * static_cast<double>(n) / rate;
        double v = std::sin(p);
        for (std::size_t h = 0; h < kHarmonics.size(); ++h)
            if (f * static_cast<double>(h + 2) < 20000.0) v += kHarmonics[h] / 100 * std::sin(static_cast<double>(h + 2) * p + 0.3 * static_cast<double>(h));
        const double edge = static_cast<double>(std::min(n, samples.size() - 1 - n));
        const double fade = edge < ramp ? 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp) : 1.0;
        samples[n] = static_cast<short>(std::lround(amplitude * fade * v));
    }
    return samples;
}

// What the last valid tick of a recording measured.
struct Reading {
    int tonewheel = 0;
    double level = 0.0;  // mV
    double cents = 0.0;
    std::array<double, 6> k{};  // k2 to k7, per cent
};

// Plays the recording through the engine and the acquisition tick, 60 ms a tick, as the
// measuring tool does.
Reading measure(const QString& path) {
    QString error;
    auto recording = RecordingFile::open(path, 0, false, error);
    EXPECT_TRUE(recording) << error.toStdString();
    if (!recording) return {};
    const std::int64_t frames = recording->frames();
    SteppedTick run(std::move(recording));
    Reading reading;
    constexpr std::int64_t kTick = 2646;
    for (std::int64_t done = 0; done < frames; done += kTick) {
        run.tick(static_cast<std::size_t>(std::min(kTick, frames - done)));
        if (!run.state.LevelValid) continue;
        reading.tonewheel = run.state.DetectedTonewheel;
        reading.level = run.state.SmoothedLevel;
        reading.cents = run.state.SmoothedCents;
        for (std::size_t h = 0; h < reading.k.size(); ++h) reading.k[h] = run.state.HarmonicPercent[h + 1];
    }
    EXPECT_TRUE(run.notifier.messages.empty());
    return reading;
}

class RecordingRatesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(RecordingRatesTest, TheSameToneReadsTheSameAtEveryRate) {
    struct Case {
        int tonewheel;
        std::vector<int> rates;  // compared with 44100
    } const cases[] = {
        {1, {48000, 96000, 22050}},  {13, {48000, 96000, 22050}}, {46, {48000, 96000, 22050}},
        {60, {48000, 96000, 22050}}, {76, {48000, 96000}},        {91, {48000, 96000}},
    };
    for (const Case& c : cases) {
        const QString reference = path(QStringLiteral("%1-44100.wav").arg(c.tonewheel));
        ASSERT_TRUE(writeWav(reference, 44100, 1, tone(c.tonewheel, 44100, 2.0)));
        const Reading expected = measure(reference);
        ASSERT_EQ(expected.tonewheel, c.tonewheel);
        for (int rate : c.rates) {
            const QString file = path(QStringLiteral("%1-%2.wav").arg(c.tonewheel).arg(rate));
            ASSERT_TRUE(writeWav(file, rate, 1, tone(c.tonewheel, rate, 2.0)));
            const Reading got = measure(file);
            const std::string what = "tonewheel " + std::to_string(c.tonewheel) + " at " + std::to_string(rate);
            EXPECT_EQ(got.tonewheel, c.tonewheel) << what;
            EXPECT_NEAR(got.level, expected.level, 0.005 * expected.level) << what;
            EXPECT_NEAR(got.cents, expected.cents, 0.2) << what;
            for (std::size_t h = 0; h < got.k.size(); ++h) EXPECT_NEAR(got.k[h], expected.k[h], 0.05) << what << ", k" << h + 2;
        }
    }
}

TEST_F(RecordingRatesTest, ConvertedRecordingsAreNamedAsSuch) {
    ASSERT_TRUE(writeWav(path("48k.wav"), 48000, 2, std::vector<short>(9600, 1000)));
    ASSERT_TRUE(writeWav(path("44k.wav"), 44100, 1, std::vector<short>(4410, 1000)));
    QString error;
    const auto converted = RecordingFile::open(path("48k.wav"), 1, false, error);
    ASSERT_TRUE(converted) << error.toStdString();
    EXPECT_EQ(converted->conversionNotice(), "converted from 48000 to 44100 samples per second");
    EXPECT_EQ(converted->sampleRate(), 48000);
    EXPECT_EQ(converted->frames(), 4410);
    const auto native = RecordingFile::open(path("44k.wav"), 0, false, error);
    ASSERT_TRUE(native) << error.toStdString();
    EXPECT_TRUE(native->conversionNotice().isEmpty());
}

// A recorder that lost power leaves a header whose data size is 0 (it was to be written at the
// end), or runs past the end of the file; RF64 keeps that size in its ds64 chunk.
TEST_F(RecordingRatesTest, ARecordingWithADamagedHeaderIsReadToTheEndOfTheFile) {
    const auto patch = [](const QString& file, qint64 at, QByteArray bytes) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.seek(at) && f.write(bytes) == bytes.size();
    };
    const auto writeRf64 = [](const QString& file, int rate, const std::vector<short>& samples) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_RF64 | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(QFile::encodeName(file).constData(), SFM_WRITE, &info);
        if (f == nullptr) return false;
        const bool written = sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size())) == static_cast<sf_count_t>(samples.size());
        return sf_close(f) == 0 && written;
    };
    const QByteArray zero32(4, '\0'), zero64(8, '\0');
    struct Case {
        const char* file;
        std::function<bool(const QString&)> make;
        std::int64_t frames;  // at 44100
        const char* notice;
    } const cases[] = {
        {"zero.wav",
         [&](const QString& f) { return writeWav(f, 44100, 1, tone(20, 44100, 1.0)) && patch(f, 40, zero32) && patch(f, 4, zero32); },
         44100, "the header of this recording is damaged; 1.0 s read"},
        {"zero48k.wav", [&](const QString& f) { return writeWav(f, 48000, 1, tone(20, 48000, 0.5)) && patch(f, 40, zero32); }, 22050,
         "the header of this recording is damaged; 0.5 s read"},
        {"past-the-end.wav",
         [&](const QString& f) { return writeWav(f, 48000, 1, tone(20, 48000, 1.0)) && QFile::resize(f, 44 + 2 * 24000); }, 22050,
         "the header of this recording is damaged; 0.5 s read"},
        {"zero.rf64", [&](const QString& f) { return writeRf64(f, 44100, tone(20, 44100, 1.0)) && patch(f, 28, zero64); }, 44100,
         "the header of this recording is damaged; 1.0 s read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.make(path(c.file)));
        QString error;
        const auto recording = RecordingFile::open(path(c.file), 0, false, error);
        ASSERT_TRUE(recording) << error.toStdString();
        EXPECT_EQ(recording->frames(), c.frames);
        EXPECT_EQ(recording->damagedHeaderNotice(), c.notice);
        EXPECT_EQ(recording->notice(), c.notice);
        EXPECT_FALSE(recording->truncated());
        // Its tone is measured as from a whole file.
        EXPECT_EQ(measure(path(c.file)).tonewheel, 20);
    }
    ASSERT_TRUE(writeWav(path("whole.wav"), 48000, 1, std::vector<short>(24000, 1000)));
    QString error;
    const auto whole = RecordingFile::open(path("whole.wav"), 0, false, error);
    ASSERT_TRUE(whole) << error.toStdString();
    EXPECT_TRUE(whole->damagedHeaderNotice().isEmpty());
    EXPECT_TRUE(whole->notice().isEmpty());
}

TEST_F(RecordingRatesTest, WhatCannotBeMeasuredIsRefused) {
    ASSERT_TRUE(writeWav(path("4k.wav"), 4000, 1, std::vector<short>(4000, 1000)));
    ASSERT_TRUE(writeWav(path("500k.wav"), 500000, 1, std::vector<short>(5000, 1000)));
    ASSERT_TRUE(writeWav(path("empty.wav"), 48000, 1, std::vector<short>{}));
    ASSERT_TRUE(writeWav(path("rate0.wav"), 44100, 1, std::vector<short>(4410, 1000)));
    {
        QFile damaged(path("rate0.wav"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        ASSERT_TRUE(damaged.seek(24));  // the fmt chunk's sample rate
        ASSERT_EQ(damaged.write(QByteArray(4, '\0')), 4);
    }
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.wav")).constData(), 0600), 0);
    struct Case {
        const char* file;
        QString message;
    } const cases[] = {
        {"4k.wav", "has 4000 samples per second. Recordings from 8000 to 384000 samples per second can be measured."},
        {"500k.wav", "has 500000 samples per second."},
        {"rate0.wav", "has 0 samples per second."},
        {"empty.wav", "holds no samples."},
        {"fifo.wav", "is not a regular file."},
        {"none.wav", "Cannot read the recording"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(RecordingFile::open(path(c.file), 0, true, error)) << c.file;
        EXPECT_TRUE(error.contains(c.message)) << c.file << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(path(c.file))) << c.file << ": " << error.toStdString();
    }
}

// A looping replay runs the converter on across the end of the file: no gap, no click.
TEST_F(RecordingRatesTest, AConvertedLoopHasNoSeam) {
    constexpr int rate = 48000;
    std::vector<short> cycleOfSine(480);  // 100 Hz: whole periods, so the loop is seamless
    for (std::size_t n = 0; n < cycleOfSine.size(); ++n)
        cycleOfSine[n] = static_cast<short>(std::lround(10000 * std::sin(2 * std::numbers::pi * static_cast<double>(n) / 480)));
    std::vector<short> samples;
    for (int i = 0; i < 10; ++i) samples.insert(samples.end(), cycleOfSine.begin(), cycleOfSine.end());
    ASSERT_TRUE(writeWav(path("loop.wav"), rate, 1, samples));
    QString error;
    auto recording = RecordingFile::open(path("loop.wav"), 0, true, error);
    ASSERT_TRUE(recording) << error.toStdString();
    std::vector<float> out(44100);
    recording->render(out.data(), out.size());
    // After the filter's start, every sample is the 100 Hz sine at 44100 per second.
    const std::size_t settled = 2000;
    double phase = std::asin(std::clamp(out[settled] * 32768.0 / 10000.0, -1.0, 1.0));
    if (out[settled + 1] < out[settled]) phase = std::numbers::pi - phase;
    double worst = 0.0;
    for (std::size_t n = settled; n < out.size(); ++n) {
        const double expected = 10000.0 / 32768.0 * std::sin(phase + 2 * std::numbers::pi * 100.0 * static_cast<double>(n - settled) / 44100);
        worst = std::max(worst, std::abs(out[n] - expected));
    }
    EXPECT_LT(worst, 0.001) << "of full scale";
}

}  // namespace
}  // namespace ws
