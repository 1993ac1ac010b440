// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <numbers>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/CalibrationDialog.h"
#include "measurement/CaptureControls.h"

namespace ws {
namespace {

// The dialog over a recording of a 440 Hz sine of amplitude 10000 at the card, and sliders that
// the test watches.
class CalibrationDialogTest : public ::testing::Test, public MainWindowFixture {
protected:
    const QString device = QStringLiteral("probe.monitor");
    CalibrationSliders sliders{100.0, 10.0};
    int applied = 0;
    std::int64_t position = 0;

    CalibrationControls controls() {
        return CalibrationControls{[this](CalibrationBlock& block) {
                                       const double volume = sliders.inputGain / kFullInputGain;
                                       position += 2646;
                                       for (std::size_t i = 0; i < block.size(); ++i) {
                                           const double t = static_cast<double>(position + static_cast<std::int64_t>(i)) / kSampleRate;
                                           block[i] = static_cast<std::int16_t>(std::lround(10000.0 * volume * std::sin(2 * std::numbers::pi * 440.0 * t)));
                                       }
                                       return true;
                                   },
                                   [this] { return sliders; },
                                   [this](const CalibrationSliders& set) {
                                       sliders = set;
                                       ++applied;
                                   },
                                   [this] { return device; }};
    }
    static QLineEdit* level(CalibrationDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("CalibrationLevel")); }
    static QString result(CalibrationDialog& dialog) { return dialog.findChild<QLabel*>(QStringLiteral("CalibrationResult"))->text(); }
    // Measures with the level typed and waits for the 2 s to pass.
    void measure(CalibrationDialog& dialog, const QString& typed) {
        level(dialog)->setText(typed);
        dialog.measure();
        QTest::qWait(2400);
    }
};

// A known level that is not one is refused with the field marked; a result is shown first and
// kept only on OK.
TEST_F(CalibrationDialogTest, ShowsTheResultAndKeepsItOnlyOnOk) {
    CalibrationDialog dialog(controls(), notifier);
    for (const char* typed : {"0", "abc", "5000"}) {
        SCOPED_TRACE(typed);
        level(dialog)->setText(QString::fromLatin1(typed));
        dialog.measure();
        ASSERT_FALSE(notifier.warnings.isEmpty());
        EXPECT_EQ(notifier.warnings.back(), QStringLiteral("The known level \"%1\" is not a level: enter a number of mV from 0.1 to 1000.").arg(typed));
        EXPECT_TRUE(level(dialog)->property("wrong").toBool());
    }
    notifier.warnings.clear();

    measure(dialog, "20");
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
    EXPECT_FALSE(level(dialog)->property("wrong").toBool());
    // 10000 x 0.8 reads 8000 / 200 x 0.85 = 34 mV pp; 20 mV pp asks for 20/34 of it.
    EXPECT_TRUE(result(dialog).contains(QStringLiteral("factor 0.5882: what reads 100.0 mV pp now reads 58.8 mV pp"))) << result(dialog).toStdString();
    EXPECT_EQ(applied, 0) << "not before OK";
    EXPECT_FALSE(DeviceCalibration(device));

    dialog.reject();
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(DeviceCalibration(device)) << "Cancel keeps nothing";

    CalibrationDialog again(controls(), notifier);
    measure(again, "20");
    again.accept();
    EXPECT_EQ(applied, 1);
    const std::optional<InputCalibration> kept = DeviceCalibration(device);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->sliders.fineCal, sliders.fineCal);
    EXPECT_EQ(kept->against.text(), "20.0 mV pp");
}

// A refused signal keeps the calibration there was.
TEST_F(CalibrationDialogTest, ARefusedSignalKeepsTheCalibrationThereWas) {
    // Clipped at the card, then brought down by the default Input Gain (volume 0.8): the
    // recording's peak lies 20 % below full scale.
    CalibrationControls clipped = controls();
    clipped.readBlock = [](CalibrationBlock& block) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            const long atTheCard = std::clamp(std::lround(40000.0 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kSampleRate)), -32768L, 32767L);
            block[i] = static_cast<std::int16_t>(std::lround(static_cast<double>(atTheCard) * 0.8));
        }
        return true;
    };
    CalibrationDialog dialog(std::move(clipped), notifier);
    measure(dialog, "20");
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith("The signal is clipped at the sound card")) << notifier.warnings[0].toStdString();
    EXPECT_TRUE(result(dialog).startsWith("Not calibrated: ")) << result(dialog).toStdString();
    dialog.accept();
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(DeviceCalibration(device));
}

TEST(CalibrationNumberTest, NeverWritesMinusZero) {
    EXPECT_EQ(CalibrationNumber(-0.001, 2), "0.00");
    EXPECT_EQ(CalibrationNumber(-0.006, 2), "-0.01");
    EXPECT_EQ(CalibrationNumber(8.333, 2), "8.33");
}

}  // namespace
}  // namespace ws
