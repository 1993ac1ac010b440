// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "measurement/CaptureControls.h"
#include "measurement/InputCalibration.h"
#include "measurement/InputCalibrationStore.h"

namespace ws {
namespace {

// Checks that a calibration computed from synthetic sound card recordings makes the meter show the
// level the user typed, and that unsuitable recordings or levels are refused with a reason. The
// helpers build a signal as a function of time, clip it as the card would, apply the recording
// volume and cut the result into overlapping-in-time ticks; CalibrateInput then turns those blocks
// into slider positions or a refusal. Feeding the new sliders back through the same helpers closes
// the loop. The last tests cover the text shown for a calibration and its storage per device in a
// settings file.
constexpr double kTickSeconds = 0.06;

// The blocks a 2 s calibration reads from a signal whose samples at the sound card are
// signal(t), t in seconds, in 16-bit units, recorded with inputGain: the card clips to 16 bits,
// and the recording volume applies after it.
std::vector<CalibrationBlock> MeasureSignal(const std::function<double(double)>& signal, double inputGain) {
    // The first block ends at 0.5 s and the others follow a tick apart, so a 2 s calibration
    // yields 34 blocks, the last ending at 2.48 s.
    std::vector<CalibrationBlock> blocks;
    const double volume = inputGain / kFullInputGain;
    for (double end = 0.5; end < 0.5 + kCalibrationSeconds; end += kTickSeconds) {
        CalibrationBlock block{};
        const auto last = static_cast<std::int64_t>(std::lround(end * kSampleRate));
        for (std::size_t i = 0; i < block.size(); ++i) {
            // Time is counted back from the block's last sample, so neighbouring blocks sample one
            // continuous signal and keep its phase.
            const double t = static_cast<double>(last - static_cast<std::int64_t>(block.size()) + static_cast<std::int64_t>(i)) / kSampleRate;
            // Clipping has to come before the volume. An amplitude of 40000 is cut to 32767 here
            // and at 80 % volume is stored as 26214, a flat top well below full scale that a check
            // for full-scale samples alone would not see.
            const double atTheCard = std::round(std::clamp(signal(t), -32768.0, 32767.0));
            block[i] = static_cast<std::int16_t>(std::lround(atTheCard * volume));
        }
        blocks.push_back(block);
    }
    return blocks;
}

// The fixed phase of 0.3 rad means a tone is at about 0.296 of its amplitude at t = 0, not at a
// zero crossing.
double Sine(double frequency, double t) { return std::sin(2.0 * std::numbers::pi * frequency * t + 0.3); }

// The same for a sine whose amplitude at full Input Gain is rawAmplitude(t).
std::vector<CalibrationBlock> Measure(const std::function<double(double)>& rawAmplitude, double frequency, double inputGain) {
    // The amplitude is evaluated at the same t as the sine, so it can change within a block.
    // Capturing by reference is enough because MeasureSignal has finished with the lambda when it
    // returns.
    return MeasureSignal([&](double t) { return rawAmplitude(t) * Sine(frequency, t); }, inputGain);
}

// What the meter shows of those blocks: the mean of the ticks' readings.
double Reading(const std::vector<CalibrationBlock>& blocks, double fineCal) {
    double sum = 0.0;
    for (const CalibrationBlock& block : blocks) {
        int peak = 0;
        // Only the newest 882 samples count. At 44100 per second that is 20 ms, longer than the
        // 16.7 ms half period of a 30 Hz sine, so even the lowest frequency has a crest in each
        // reading.
        for (std::size_t i = block.size() - 882; i < block.size(); ++i) peak = std::max(peak, std::abs(int{block[i]}));
        sum += LevelMilliVolts(peak, fineCal);
    }
    // Needs at least one block: with none this is 0 divided by 0, which is not a number.
    return sum / static_cast<double>(blocks.size());
}

// The amplitude is captured by value, so the returned function stays valid after this call ends.
std::function<double(double)> Steady(double amplitude) {
    return [amplitude](double) { return amplitude; };
}

// A sound card of some sensitivity: its full-gain amplitude for a known level, and where the
// sliders stand before. Three amplitudes, each at both ends of the frequency range.
struct CalibrationCase {
    KnownLevel known;
    double rawAmplitude;
    // Input Gain first, then Fine Calib.; the gain also sets the volume the first measurement is
    // made at.
    CalibrationSliders before;
    bool gainChanges;
};

// Calibrates each case, measures the same sine again with the sliders that came out, and compares
// the meter's reading with the known level. It therefore holds CalibrateInput and LevelMilliVolts
// to the same scale without repeating their formulas.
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
            // The lines below dereference the sliders, so a refusal has to end the test here.
            ASSERT_TRUE(outcome.sliders) << outcome.refusal.toStdString();
            EXPECT_TRUE(outcome.refusal.isEmpty());
            EXPECT_NEAR(outcome.frequency, frequency, frequency * 0.01);
            // Compared without a tolerance: when Fine Calib. alone is enough, Input Gain must come
            // back as exactly the value that went in.
            EXPECT_EQ(outcome.sliders->inputGain != c.before.inputGain, c.gainChanges);
            EXPECT_GE(outcome.sliders->fineCal, -25.0);
            EXPECT_LE(outcome.sliders->fineCal, 25.0);
            EXPECT_GT(outcome.sliders->inputGain, 0.0);
            EXPECT_LE(outcome.sliders->inputGain, kFullInputGain);
            // Measured again with the new sliders, as the meter then reads it.
            const double reading = Reading(Measure(Steady(c.rawAmplitude), frequency, outcome.sliders->inputGain), outcome.sliders->fineCal);
            // The comparison is in peak to peak whatever unit was entered. For a sine, 5 mV RMS is
            // 5 × 2.828 = 14.14 mV pp, so that case may be off by about 0.07 mV.
            EXPECT_NEAR(reading, c.known.peakToPeak(), c.known.peakToPeak() * 0.005);
        }
}

TEST(InputCalibrationTest, RefusesWhatItCannotCalibrateWithAReason) {
    const CalibrationSliders sliders{100.0, 10.0};
    // Adds a second tone to a 440 Hz sine of amplitude 10000; share is its amplitude relative to
    // that sine. Even a share of 1.0 peaks at no more than 20000, so these rows do not clip.
    const auto sineWith = [](double partner, double share) {
        return MeasureSignal([=](double t) { return 10000.0 * (Sine(440.0, t) + share * Sine(partner, t)); }, 100.0);
    };
    struct Refusal {
        const char* what;
        std::vector<CalibrationBlock> blocks;
        const char* level;  // as typed
        CalibrationSliders before;
        // A part of the expected message, matched without regard to case, so the wording around it
        // may change.
        const char* says;
    };
    // A good recording shared by the rows where only the typed level is at fault, so the refusal
    // cannot stem from the signal.
    const std::vector<CalibrationBlock> clean = Measure(Steady(10000.0), 1000.0, 100.0);
    // The frequencies decide which message is due: 1320 Hz is three times 440 Hz and counts as a
    // harmonic, while 660 and 1234 Hz are no multiples of it and count as second tones. The
    // swelling level grows from about 1.025 to 1.125 times its base over the measurement.
    const Refusal refusals[] = {
        {"nothing recorded", {}, "100", sliders, "Nothing was recorded"},
        {"silence", Measure(Steady(0.0), 1000.0, 100.0), "100", sliders, "no signal"},
        {"hum below the noise floor", Measure(Steady(60.0), 50.0, 100.0), "100", sliders, "no signal"},
        {"clipped after the gain", Measure(Steady(60000.0), 1000.0, 125.0), "100", {125.0, 10.0}, "clipped at the sound card"},
        // At the default gain the recording's peak stays 20 % below full scale.
        {"clipped at the card at the default gain", Measure(Steady(40000.0), 440.0, 100.0), "100", sliders, "clipped at the sound card"},
        {"clipped at the card at 30 Hz", Measure(Steady(36000.0), 30.0, 100.0), "100", sliders, "clipped at the sound card"},
        {"two tones", sineWith(660.0, 1.0), "100", sliders, "a second tone at 660 Hz, 100.0 % of the sine"},
        {"a tone 2 % beside it", sineWith(1234.0, 0.02), "100", sliders, "a second tone at 1234 Hz, 2.0 %"},
        {"10 % third harmonic", sineWith(1320.0, 0.1), "100", sliders, "its harmonics come to 10.0 %"},
        {"20 % hum", MeasureSignal([](double t) { return 10000.0 * Sine(440.0, t) + 2000.0 * Sine(50.0, t); }, 100.0), "100", sliders,
         "mains hum of 20.0 %"},
        {"wobble of 3 % at 2 Hz", Measure([](double t) { return 10000.0 * (1.0 + 0.03 * std::sin(2.0 * std::numbers::pi * 2.0 * t)); }, 1000.0, 100.0),
         "100", sliders, "its level moved by"},
        {"level swells by a tenth", Measure([](double t) { return 10000.0 * (1.0 + 0.05 * t); }, 1000.0, 100.0), "100", sliders,
         "not steady"},
        {"10 kHz", Measure(Steady(10000.0), 10000.0, 100.0), "100", sliders, "outside 30 Hz to 6 kHz"},
        {"15 Hz", Measure(Steady(10000.0), 15.0, 100.0), "100", sliders, "outside 30 Hz to 6 kHz"},
        {"too weak at full gain", Measure(Steady(2000.0), 1000.0, 125.0), "100", {125.0, 10.0}, "too weak"},
        {"beyond the scale", clean, "500", sliders, "without clipping"},
        {"level 0 typed", clean, "0", sliders, "The known level \"0\" is not a level: enter a number of mV from 0.1 to 1000."},
        {"level not a number", clean, "abc", sliders, "The known level \"abc\" is not a level"},
        {"level negative", clean, "-20", sliders, "is not a level"},
        {"level beyond the range", clean, "1e6", sliders, "is not a level"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        QString refusal;
        // A level that cannot be read leaves its reason in refusal, and CalibrateInput is then not
        // called at all. Otherwise the outcome's reason takes its place, so both routes end in the
        // same check.
        const std::optional<KnownLevel> known = ReadKnownLevel(QString::fromLatin1(r.level), KnownLevel::Unit::PeakToPeak, refusal);
        if (known) {
            const CalibrationOutcome outcome = CalibrateInput(r.blocks, *known, r.before);
            EXPECT_FALSE(outcome.sliders);
            refusal = outcome.refusal;
        }
        EXPECT_TRUE(refusal.contains(QLatin1String(r.says), Qt::CaseInsensitive)) << refusal.toStdString();
    }
}

// Just below each limit a calibration goes through: the limits refuse what is wrong, not a sine
// that is good enough.
TEST(InputCalibrationTest, TakesASineWithinEachLimit) {
    // The counterparts of the refused rows: 50 of hum on 10000 is 0.5 % where 20 % is refused, and
    // 32000 stays about 2 % under the card's 32767.
    const CalibrationSliders sliders{100.0, 10.0};
    const struct {
        const char* what;
        std::vector<CalibrationBlock> blocks;
    } accepted[] = {
        {"0.5 % third harmonic", MeasureSignal([](double t) { return 10000.0 * (Sine(440.0, t) + 0.005 * Sine(1320.0, t)); }, 100.0)},
        {"0.5 % hum", MeasureSignal([](double t) { return 10000.0 * Sine(440.0, t) + 50.0 * Sine(50.0, t); }, 100.0)},
        {"full scale at the card less a little", Measure(Steady(32000.0), 440.0, 100.0)},
        {"a sine at 30 Hz", Measure(Steady(6000.0), 30.0, 100.0)},
    };
    for (const auto& a : accepted) {
        SCOPED_TRACE(a.what);
        const CalibrationOutcome outcome = CalibrateInput(a.blocks, {20.0, KnownLevel::Unit::PeakToPeak}, sliders);
        EXPECT_TRUE(outcome.sliders) << outcome.refusal.toStdString();
    }
    QString refusal;
    // The unit typed with the number wins over the one passed in, and blanks around the text and
    // the case of "rms" do not matter.
    const std::optional<KnownLevel> rms = ReadKnownLevel(QStringLiteral(" 35.4 mV rms "), KnownLevel::Unit::PeakToPeak, refusal);
    ASSERT_TRUE(rms);
    EXPECT_EQ(rms->text(), "35.4 mV RMS");
}

TEST(InputCalibrationTest, NamesTheDateAndTheLevelItWasCalibratedAgainst) {
    EXPECT_EQ(CalibrationText({QStringLiteral("pulse"), {100.0, 3.5}, {100.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 17)}),
              QStringLiteral("calibrated 17 Dec 2026 against 100.0 mV pp"));
    // One decimal is shown, so 35.36 becomes 35.4, and the day has no leading zero.
    EXPECT_EQ(CalibrationText({QStringLiteral("pulse"), {100.0, 3.5}, {35.36, KnownLevel::Unit::Rms}, QDate(2027, 3, 2)}),
              QStringLiteral("calibrated 2 Mar 2027 against 35.4 mV RMS"));
}

TEST(InputCalibrationTest, EachDeviceKeepsItsOwnLatestCalibration) {
    QTemporaryDir dir;
    QSettings store(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    // The name holds blanks, a colon, a comma and brackets, all of which must survive the way
    // through the INI file. The slider values here are exact in binary, which lets them be
    // compared with EXPECT_EQ below.
    const InputCalibration usb{QStringLiteral("USB Audio: CODEC (hw:1,0)"), {80.5, -3.25}, {20.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 1)};
    const InputCalibration pulse{QStringLiteral("pulse"), {125.0, 24.0}, {7.07, KnownLevel::Unit::Rms}, QDate(2026, 12, 2)};
    const InputCalibration usbAgain{usb.device, {90.0, 1.5}, {100.0, KnownLevel::Unit::PeakToPeak}, QDate(2026, 12, 17)};
    StoreCalibration(store, usb);
    StoreCalibration(store, pulse);
    // Stored after another device's entry: it must replace the first one for this device and leave
    // the one for pulse alone.
    StoreCalibration(store, usbAgain);
    store.sync();

    QSettings reread(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const auto expectSame = [&](const InputCalibration& expected) {
        // The ASSERT below leaves only this lambda when it fails, so the other expectations still
        // run.
        const std::optional<InputCalibration> found = StoredCalibration(reread, expected.device);
        ASSERT_TRUE(found) << expected.device.toStdString();
        EXPECT_EQ(found->sliders.inputGain, expected.sliders.inputGain);
        EXPECT_EQ(found->sliders.fineCal, expected.sliders.fineCal);
        EXPECT_EQ(CalibrationText(*found), CalibrationText(expected));
    };
    expectSame(usbAgain);
    expectSame(pulse);
    EXPECT_FALSE(StoredCalibration(reread, QStringLiteral("default")));
    // The start of a stored name is not a match; the full device name is needed.
    EXPECT_FALSE(StoredCalibration(reread, QStringLiteral("USB Audio")));
}

}  // namespace
}  // namespace ws
