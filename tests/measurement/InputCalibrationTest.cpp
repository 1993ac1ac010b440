// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "measurement/CaptureControls.h"
#include "measurement/InputCalibration.h"
#include "measurement/InputCalibrationStore.h"

namespace ws {
namespace {

constexpr double kTickSeconds = 0.06;

// The blocks a 2 s calibration reads from a sine whose amplitude at full Input Gain (recording
// volume 1) is rawAmplitude(t) 16-bit units, t in seconds, recorded with inputGain: what the
// ring holds after the gain, rounded and clipped to 16 bits.
std::vector<CalibrationBlock> Measure(const std::function<double(double)>& rawAmplitude, double frequency, double inputGain) {
    std::vector<CalibrationBlock> blocks;
    const double volume = inputGain / kFullInputGain;
    for (double end = 0.5; end < 0.5 + kCalibrationSeconds; end += kTickSeconds) {
        CalibrationBlock block{};
        const auto last = static_cast<std::int64_t>(std::lround(end * kSampleRate));
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double t = static_cast<double>(last - static_cast<std::int64_t>(block.size()) + static_cast<std::int64_t>(i)) / kSampleRate;
            const double v = rawAmplitude(t) * volume * std::sin(2.0 * std::numbers::pi * frequency * t + 0.3);
            block[i] = static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
        blocks.push_back(block);
    }
    return blocks;
}

// What the meter shows of those blocks: the mean of the ticks' readings.
double Reading(const std::vector<CalibrationBlock>& blocks, double fineCal) {
    double sum = 0.0;
    for (const CalibrationBlock& block : blocks) {
        int peak = 0;
        for (std::size_t i = block.size() - 882; i < block.size(); ++i) peak = std::max(peak, std::abs(int{block[i]}));
        sum += LevelMilliVolts(peak, fineCal);
    }
    return sum / static_cast<double>(blocks.size());
}

std::function<double(double)> Steady(double amplitude) {
    return [amplitude](double) { return amplitude; };
}

// A sound card of some sensitivity: its full-gain amplitude for a known level, and where the
// sliders stand before. Three amplitudes, each at both ends of the frequency range.
struct CalibrationCase {
    KnownLevel known;
    double rawAmplitude;
    CalibrationSliders before;
    bool gainChanges;
};

TEST(InputCalibrationTest, ReadingEqualsTheKnownLevelWithinHalfAPerCent) {
    const CalibrationCase cases[] = {
        // Fine Calib. alone reaches it.
        {{20.0, KnownLevel::Unit::PeakToPeak}, 6000.0, {100.0, 10.0}, false},
        // Too weak for Fine Calib. at this gain: Input Gain goes up to full.
        {{100.0, KnownLevel::Unit::PeakToPeak}, 24000.0, {50.0, 10.0}, true},
        // Too strong: Input Gain goes down. Entered as RMS.
        {{5.0, KnownLevel::Unit::Rms}, 20000.0, {100.0, -20.0}, true},
    };
    for (const CalibrationCase& c : cases)
        for (double frequency : {30.0, 6000.0}) {
            SCOPED_TRACE(testing::Message() << c.known.text().toStdString() << " at " << frequency << " Hz");
            const CalibrationOutcome outcome = CalibrateInput(Measure(Steady(c.rawAmplitude), frequency, c.before.inputGain), c.known, c.before);
            ASSERT_TRUE(outcome.sliders) << outcome.refusal.toStdString();
            EXPECT_TRUE(outcome.refusal.isEmpty());
            EXPECT_NEAR(outcome.frequency, frequency, frequency * 0.01);
            EXPECT_EQ(outcome.sliders->inputGain != c.before.inputGain, c.gainChanges);
            EXPECT_GE(outcome.sliders->fineCal, -25.0);
            EXPECT_LE(outcome.sliders->fineCal, 25.0);
            EXPECT_GT(outcome.sliders->inputGain, 0.0);
            EXPECT_LE(outcome.sliders->inputGain, kFullInputGain);
            // Measured again with the new sliders, as the meter then reads it.
            const double reading = Reading(Measure(Steady(c.rawAmplitude), frequency, outcome.sliders->inputGain), outcome.sliders->fineCal);
            EXPECT_NEAR(reading, c.known.peakToPeak(), c.known.peakToPeak() * 0.005);
        }
}

TEST(InputCalibrationTest, RefusesWhatItCannotCalibrateWithAReason) {
    const KnownLevel level100{100.0, KnownLevel::Unit::PeakToPeak};
    const CalibrationSliders sliders{100.0, 10.0};
    struct Refusal {
        const char* what;
        std::vector<CalibrationBlock> blocks;
        KnownLevel known;
        CalibrationSliders before;
        const char* says;
    };
    const Refusal refusals[] = {
        {"nothing recorded", {}, level100, sliders, "Nothing was recorded"},
        {"silence", Measure(Steady(0.0), 1000.0, 100.0), level100, sliders, "no signal"},
        {"hum below the noise floor", Measure(Steady(60.0), 50.0, 100.0), level100, sliders, "no signal"},
        {"clipped", Measure(Steady(60000.0), 1000.0, 100.0), level100, sliders, "clipped"},
        {"level swells by a tenth", Measure([](double t) { return 10000.0 * (1.0 + 0.05 * t); }, 1000.0, 100.0), level100, sliders,
         "not steady"},
        {"10 kHz", Measure(Steady(10000.0), 10000.0, 100.0), level100, sliders, "outside 30 Hz to 6 kHz"},
        {"15 Hz", Measure(Steady(10000.0), 15.0, 100.0), level100, sliders, "outside 30 Hz to 6 kHz"},
        {"too weak at full gain", Measure(Steady(2000.0), 1000.0, 125.0), level100, {125.0, 10.0}, "too weak"},
        {"beyond the scale", Measure(Steady(10000.0), 1000.0, 100.0), {500.0, KnownLevel::Unit::PeakToPeak}, sliders, "without clipping"},
        {"level 0 entered", Measure(Steady(10000.0), 1000.0, 100.0), {0.0, KnownLevel::Unit::PeakToPeak}, sliders, "above 0"},
        {"level not a number", Measure(Steady(10000.0), 1000.0, 100.0), {std::nan(""), KnownLevel::Unit::Rms}, sliders, "above 0"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        const CalibrationOutcome outcome = CalibrateInput(r.blocks, r.known, r.before);
        EXPECT_FALSE(outcome.sliders);
        EXPECT_TRUE(outcome.refusal.contains(QLatin1String(r.says), Qt::CaseInsensitive)) << outcome.refusal.toStdString();
    }
}

TEST(InputCalibrationTest, NamesTheDateAndTheLevelItWasCalibratedAgainst) {
    EXPECT_EQ(CalibrationText({QStringLiteral("pulse"), {100.0, 3.5}, {100.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 17)}),
              QStringLiteral("calibrated 17 Dec 2026 against 100.0 mV pp"));
    EXPECT_EQ(CalibrationText({QStringLiteral("pulse"), {100.0, 3.5}, {35.36, KnownLevel::Unit::Rms}, QDate(2027, 3, 2)}),
              QStringLiteral("calibrated 2 Mar 2027 against 35.4 mV RMS"));
}

TEST(InputCalibrationTest, EachDeviceKeepsItsOwnLatestCalibration) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const InputCalibration usb{QStringLiteral("USB Audio: CODEC (hw:1,0)"), {80.5, -3.25}, {20.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 1)};
    const InputCalibration pulse{QStringLiteral("pulse"), {125.0, 24.0}, {7.07, KnownLevel::Unit::Rms}, QDate(2026, 12, 2)};
    const InputCalibration usbAgain{usb.device, {90.0, 1.5}, {100.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 17)};
    StoreCalibration(store, usb);
    StoreCalibration(store, pulse);
    StoreCalibration(store, usbAgain);
    store.sync();

    QSettings reread(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const auto expectSame = [&](const InputCalibration& expected) {
        const std::optional<InputCalibration> found = StoredCalibration(reread, expected.device);
        ASSERT_TRUE(found) << expected.device.toStdString();
        EXPECT_EQ(found->sliders.inputGain, expected.sliders.inputGain);
        EXPECT_EQ(found->sliders.fineCal, expected.sliders.fineCal);
        EXPECT_EQ(CalibrationText(*found), CalibrationText(expected));
    };
    expectSame(usbAgain);
    expectSame(pulse);
    EXPECT_FALSE(StoredCalibration(reread, QStringLiteral("default")));
    EXPECT_FALSE(StoredCalibration(reread, QStringLiteral("USB Audio")));
}

}  // namespace
}  // namespace ws
