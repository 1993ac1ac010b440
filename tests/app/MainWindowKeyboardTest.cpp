// SPDX-License-Identifier: GPL-3.0-or-later
// The main window by keys alone: Tab goes through the controls in the order they stand on the
// screen, and the control that has the focus shows it plainly.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "tests/app/AppTestSupport.h"

#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"

namespace ws {
namespace {

class MainWindowKeyboardTest : public ::testing::Test, public MainWindowFixture {};

QString nameOf(const QWidget* widget) {
    if (const auto* rocker = qobject_cast<const RockerSwitch*>(widget)) return rocker->caption();
    if (const auto* slider = qobject_cast<const ValueSlider*>(widget)) return slider->caption();
    return widget == nullptr ? QStringLiteral("(none)") : QString::fromLatin1(widget->metaObject()->className());
}

// The left column from top to bottom, then the graph's controls from top to bottom, then the
// spectrum's; Tab after the last comes back to the first, Shift+Tab goes back.
TEST_F(MainWindowKeyboardTest, TabFollowsTheScreen) {
    auto window = start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->AbRockerSwitchStop->setFocus();
    QStringList order{nameOf(QApplication::focusWidget())};
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << nameOf(QApplication::focusWidget());
    }
    EXPECT_EQ(order, (QStringList{"STOP", "Input Gain", "Fine Calib.", "EDIT", "Rec Shift", "LOG", "STOP"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(nameOf(QApplication::focusWidget()), "LOG");
}

// Pixels of colour in image.
int pixelsOf(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
    return count;
}

// A switch or a slider with the focus wears a solid ring of the highlight colour all around it,
// two pixels wide; without the focus, none of that colour.
TEST_F(MainWindowKeyboardTest, TheFocusedControlWearsAPlainRing) {
    auto window = start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (QWidget* control : std::initializer_list<QWidget*>{window->AbRockerSwitchStop, window->SliderLevel,
                                                            window->LogFFTswitch, window->SliderScale}) {
        SCOPED_TRACE(nameOf(control).toStdString());
        const QRgb highlight = control->palette().color(QPalette::Highlight).rgb();
        window->AbRockerSwitchEdit->setFocus();
        EXPECT_EQ(pixelsOf(control->grab().toImage(), highlight), 0);
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        const int ring = pixelsOf(control->grab().toImage(), highlight);
        // Two pixels along the whole edge, the rounded corners aside.
        EXPECT_GE(ring, 2 * 2 * (control->width() + control->height()) - 80) << control->width() << "x" << control->height();
    }
}

}  // namespace
}  // namespace ws
