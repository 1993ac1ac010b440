// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/QtPrinters.h"

#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"

namespace ws {
namespace {

TEST(RockerSwitchTest, UserClickTogglesBeforeTheHandlerRuns) {
    RockerSwitch rocker;
    rocker.resize(75, 33);
    rocker.setLampColours(Qt::red, QColor(128, 0, 0));
    std::vector<bool> seenByHandler;
    QObject::connect(&rocker, &RockerSwitch::clicked, [&] { seenByHandler.push_back(rocker.isChecked()); });

    QTest::mouseClick(&rocker, Qt::LeftButton);
    QTest::mouseClick(&rocker, Qt::LeftButton);
    EXPECT_EQ(seenByHandler, (std::vector<bool>{true, false}));
    EXPECT_EQ(rocker.lampColour(), QColor(128, 0, 0));

    // A press released outside the switch is no click.
    QTest::mousePress(&rocker, Qt::LeftButton);
    QTest::mouseRelease(&rocker, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(seenByHandler.size(), 2u);
}

TEST(RockerSwitchTest, StateSetFromCodeRunsNoHandler) {
    RockerSwitch rocker;
    QSignalSpy clicks(&rocker, &RockerSwitch::clicked);
    rocker.setChecked(true);
    EXPECT_TRUE(rocker.isChecked());
    EXPECT_EQ(rocker.lampColour(), QColor(255, 0, 0));
    rocker.setChecked(false);
    EXPECT_EQ(clicks.count(), 0);
}

TEST(ValueSliderTest, ShowsItsValueByMaskAndUnit) {
    struct Case {
        const char* mask;
        double minimum, maximum, value;
        const char* text;
    } const cases[] = {
        {"###", 0.000001, 125, 100, "100 %"},
        {"###", 0.000001, 125, 80.5, "81 %"},
        {"###", 0.000001, 125, 0, "0 %"},  // held at the minimum, which the mask alone writes as nothing
        {"###", -25, 25, 10, "10 %"},
        {"###", -25, 25, 0, "0 %"},  // Fine Calib. at 0
        {"###", -25, 25, -0.3, "0 %"},
        {"##0", -50, 50, -12, "-12 %"},
        {"##0", -50, 50, 0, "0 %"},
        {"##0", -50, 50, 75, "50 %"},  // clamped to the range
    };
    for (const Case& c : cases) {
        ValueSlider slider;
        slider.setRange(c.minimum, c.maximum);
        slider.setValueText(QString::fromLatin1(c.mask), QStringLiteral("%"));
        slider.setValue(c.value);
        EXPECT_EQ(slider.valueText(), QString::fromLatin1(c.text)) << c.mask << " " << c.value;
    }
}

TEST(ValueSliderTest, KeepsAValueFromCodeAndStepsWholeStepsForTheUser) {
    ValueSlider slider;
    slider.resize(83, 177);
    slider.setRange(0.000001, 125);
    slider.setValue(80.5);
    QSignalSpy changes(&slider, &ValueSlider::valueChanged);
    EXPECT_DOUBLE_EQ(slider.value(), 80.5);

    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(slider.value(), 81.5);
    QTest::keyClick(&slider, Qt::Key_End);
    EXPECT_DOUBLE_EQ(slider.value(), 0.000001);
    // A click at the top of the track picks the maximum, at the bottom the minimum; a click on
    // the caption or on the value box ("81 %") changes nothing.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_DOUBLE_EQ(slider.value(), 125);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(50, 152));
    EXPECT_DOUBLE_EQ(slider.value(), 0.000001);
    EXPECT_EQ(changes.count(), 4);
    slider.setValue(80.5);
    for (const int y : {2, 14, 162, 170, 176}) {
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(50, y));
        EXPECT_DOUBLE_EQ(slider.value(), 80.5) << "press at y " << y;
    }

    slider.setValue(std::nan(""));
    EXPECT_DOUBLE_EQ(slider.value(), 80.5);
}

TEST(PointerMeterTest, TextShowsTheValueAtOnceWhileThePointerGlidesThereAndStops) {
    PointerMeter meter;
    meter.resize(217, 153);
    meter.setScale(0.01, 25, 5, QStringLiteral("##0"));
    meter.setValueMask(QStringLiteral("###.0"));
    meter.setValue(17);
    EXPECT_EQ(meter.valueText(), "17.0");
    EXPECT_LT(meter.pointerValue(), 17);
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.pointerValue() == 17.0; }, 3000));

    // Beyond the scale the pointer rests at its end while the text tells the value.
    meter.setValue(40);
    EXPECT_EQ(meter.valueText(), "40.0");
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.pointerValue() == 25.0; }, 3000));
    meter.setValue(0.5);
    EXPECT_EQ(meter.valueText(), ".5");
}

// A value comes every tick, mostly the same one: each moves a gliding pointer a step, so while
// values keep coming the glide needs no timer firing between the ticks.
TEST(PointerMeterTest, EveryValueMovesTheGlidingPointerAStep) {
    PointerMeter meter;
    meter.resize(217, 153);
    meter.setScale(0.01, 25, 5, QStringLiteral("##0"));
    meter.setValue(17);
    double before = meter.pointerValue();
    ASSERT_LT(before, 17);
    for (int tick = 0; tick < 30; ++tick) {
        meter.setValue(17);
        EXPECT_TRUE(meter.pointerValue() > before || meter.pointerValue() == 17.0) << "tick " << tick;
        before = meter.pointerValue();
    }
    EXPECT_EQ(meter.pointerValue(), 17.0);
}

TEST(HorizontalMeterTest, ValueTextByMaskWithUnit) {
    HorizontalMeter meter;
    meter.setUnit(QStringLiteral("cent"));
    meter.setValueMask(QStringLiteral("##0.0"));
    const std::pair<double, const char*> cases[] = {{0.0, "0.0 cent"}, {0.565, "0.6 cent"}, {-12.25, "-12.3 cent"}};
    for (const auto& [value, text] : cases) {
        meter.setValue(value);
        EXPECT_EQ(meter.valueText(), QString::fromLatin1(text)) << value;
    }
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The meters get a new value every tick, mostly one they show no differently: they repaint only
// when their text or the pointer's pixel changes.
TEST(MeterRepaintTest, OnlyWhenTheTextOrThePointersPixelChanges) {
    HorizontalMeter deviation;
    deviation.resize(278, 52);
    deviation.setScale(-20, 20, 10, 5, QColor(0, 176, 0));
    deviation.setUnit(QStringLiteral("cent"));
    deviation.setValueMask(QStringLiteral("##0.0"));
    PointerMeter level;
    level.resize(217, 153);
    level.setScale(0.01, 25, 5, QStringLiteral("##0"));
    level.setValueMask(QStringLiteral("###.0"));
    level.setValue(17);
    ASSERT_TRUE(QTest::qWaitFor([&] { return level.pointerValue() == 17.0; }, 3000));
    deviation.show();
    level.show();
    QCoreApplication::processEvents();
    PaintCounter deviationPaints(&deviation), levelPaints(&level);
    const auto painted = [&](const auto& set, const PaintCounter& counter) {
        const int before = counter.paints;
        set();
        QCoreApplication::processEvents();
        return counter.paints > before;
    };

    const int x = deviation.pointerX();
    EXPECT_FALSE(painted([&] { deviation.setValue(0.01); }, deviationPaints)) << "same text and pixel";
    EXPECT_EQ(deviation.pointerX(), x);
    EXPECT_TRUE(painted([&] { deviation.setValue(0.06); }, deviationPaints)) << "0.1 cent";
    EXPECT_TRUE(painted([&] { deviation.setValue(3.0); }, deviationPaints));
    EXPECT_NE(deviation.pointerX(), x);

    const QPoint tip = level.pointerTip();
    EXPECT_FALSE(painted([&] { level.setValue(17.001); }, levelPaints)) << "same text and pixel";
    EXPECT_EQ(level.pointerTip(), tip);
    EXPECT_TRUE(painted([&] { level.setValue(17.06); }, levelPaints)) << "17.1";
    EXPECT_TRUE(painted([&] { level.setValue(20); }, levelPaints));
    EXPECT_NE(level.pointerTip(), tip);
}

}  // namespace
}  // namespace ws
