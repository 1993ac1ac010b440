// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/MainWindowLayout.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"

namespace ws {
namespace {

// Checks how the main window divides its space, first as pure geometry and then on a real window.
// The geometry tests call LayOutMainWindow with an area and read the rectangles it returns: panels
// in the area's coordinates, the controls on them in their panel's. The designed area pins exact
// numbers, and the other sizes are compared with that result, so only the change in size matters
// there. The last test starts the program, resizes its window and checks that the widgets and
// their bitmaps follow.
TEST(MainWindowLayoutTest, DesignedAreaPlacesEveryControlAsDesigned) {
    const MainWindowLayout l = LayOutMainWindow(kDesignedViewsArea);
    EXPECT_EQ(l.AbPanel1, QRect(228, 7, 869, 361));
    EXPECT_EQ(l.DrawingBox, QRect(10, 10, 766, 341));
    EXPECT_EQ(l.legendLeft, 784);
    EXPECT_EQ(l.AbRockerSwitchEdit, QRect(784, 117, 75, 33));
    EXPECT_EQ(l.SliderScale, QRect(784, 164, 75, 183));
    EXPECT_EQ(l.AbPanel2, QRect(228, 375, 278, 200));
    EXPECT_EQ(l.PaintBoxScope, QRect(10, 10, 258, 180));
    EXPECT_EQ(l.AbHMeterDeviation, QRect(228, 581, 278, 52));
    EXPECT_EQ(l.AbPanel3, QRect(511, 375, 586, 258));
    EXPECT_EQ(l.PaintBoxFFT, QRect(10, 10, 483, 238));
    EXPECT_EQ(l.LogFFTswitch, QRect(500, 110, 76, 33));
}

// Every size from the smallest to a 4K screen's: the views take the change, the controls keep
// their sizes, everything lies inside its panel and the area, and no two panels overlap.
TEST(MainWindowLayoutTest, ViewsTakeTheChangeAndNothingLeavesItsPanel) {
    // The baseline for every size below: a view is compared by how far it differs from this one, a
    // control by having the same size.
    const MainWindowLayout designed = LayOutMainWindow(kDesignedViewsArea);
    for (const QSize area : {QSize(kDesignedViewsArea.width() - kMostNarrowing, kDesignedViewsArea.height()), QSize(1000, 633),
                             QSize(1300, 700), QSize(1800, 1000), QSize(3830, 2050)}) {
        SCOPED_TRACE(testing::Message() << area.width() << "x" << area.height());
        const MainWindowLayout l = LayOutMainWindow(area);
        const int dx = area.width() - kDesignedViewsArea.width(), dy = area.height() - kDesignedViewsArea.height();
        EXPECT_EQ(l.DrawingBox.width(), designed.DrawingBox.width() + dx);
        // Scope and graph stand one above the other, so only the sum of their heights is fixed;
        // how the extra height is split between them is left open.
        EXPECT_EQ(l.PaintBoxScope.height() + l.DrawingBox.height(), designed.PaintBoxScope.height() + designed.DrawingBox.height() + dy);
        EXPECT_EQ(l.PaintBoxScope.width() + l.PaintBoxFFT.width(), designed.PaintBoxScope.width() + designed.PaintBoxFFT.width() + dx);
        // The spectrum's panel is as high as the scope's panel, the gap and the deviation meter
        // together (200 + 6 + 52 = 258 as designed), so both views must gain or lose the same
        // height.
        EXPECT_EQ(l.PaintBoxFFT.height() - designed.PaintBoxFFT.height(), l.PaintBoxScope.height() - designed.PaintBoxScope.height());
        // The first entry spells out std::pair because the braced ones after it take their type
        // from it.
        for (const auto& [control, size] : {std::pair{l.AbRockerSwitchEdit, designed.AbRockerSwitchEdit.size()},
                                            {l.SliderScale, designed.SliderScale.size()},
                                            {l.AbHMeterDeviation, designed.AbHMeterDeviation.size()},
                                            {l.LogFFTswitch, designed.LogFFTswitch.size()}})
            EXPECT_EQ(control.size(), size);
        // Panels and the deviation meter lie directly on the area, so they are tested against it;
        // the controls below are tested against a rectangle at (0, 0) of their own panel's size.
        const QRect all(QPoint(0, 0), area);
        for (const QRect& panel : {l.AbPanel1, l.AbPanel2, l.AbPanel3, l.AbHMeterDeviation}) EXPECT_TRUE(all.contains(panel)) << panel;
        const QRect inPanel1(QPoint(0, 0), l.AbPanel1.size());
        // The last rectangle is the room the legend needs beside the graph. As designed it ends at
        // 784 + 80 = 864 of the panel's 869, and at 14 + 84 = 98, above the EDIT switch at 117.
        for (const QRect& r : {l.DrawingBox, l.AbRockerSwitchEdit, l.SliderScale, QRect(l.legendLeft, 14, 80, 84)})
            EXPECT_TRUE(inPanel1.contains(r)) << r;
        EXPECT_FALSE(l.DrawingBox.intersects(QRect(l.legendLeft, 0, 75, 1)));
        EXPECT_TRUE(QRect(QPoint(0, 0), l.AbPanel2.size()).contains(l.PaintBoxScope));
        const QRect inPanel3(QPoint(0, 0), l.AbPanel3.size());
        EXPECT_TRUE(inPanel3.contains(l.PaintBoxFFT));
        EXPECT_TRUE(inPanel3.contains(l.LogFFTswitch));
        // QRect::right() is the last column inside the rectangle, as designed 10 + 483 - 1 = 492,
        // so a strict comparison with the switch's left edge is enough.
        EXPECT_LT(l.PaintBoxFFT.right(), l.LogFFTswitch.left());
        for (const auto& [a, b] : {std::pair{l.AbPanel1, l.AbPanel2}, {l.AbPanel1, l.AbPanel3}, {l.AbPanel2, l.AbPanel3},
                                   {l.AbPanel2, l.AbHMeterDeviation}, {l.AbPanel3, l.AbHMeterDeviation}})
            EXPECT_FALSE(a.intersects(b)) << a << " " << b;
    }
}

class MainWindowResizeTest : public ::testing::Test, public MainWindowFixture {};

// The window itself: larger, the views and their bitmaps grow; at the smallest size every control
// lies whole inside its parent; the instruments keep their sizes throughout.
TEST_F(MainWindowResizeTest, ViewsFollowTheWindowAndTheSmallestCutsNothing) {
    auto window = start();
    const QList<QWidget*> instruments{window->Ab120Meter1, window->AbPanel4, window->AbRockerSwitchEdit, window->SliderScale,
                                      window->AbHMeterDeviation, window->LogFFTswitch, window->SliderLevel};
    // Taken before the first resize, so that both later sizes are compared with what this window
    // started with.
    QList<QSize> designedSizes;
    for (const QWidget* w : instruments) designedSizes.append(w->size());

    window->resize(1800, 1000);
    // These are lower bounds; the exact shares of the extra space are checked on LayOutMainWindow
    // above.
    EXPECT_GT(window->DrawingBox->width(), 766 + 600);
    EXPECT_GT(window->DrawingBox->height(), 341 + 100);
    EXPECT_GT(window->PaintBoxScope->width(), 258);
    EXPECT_GT(window->PaintBoxFFT->width(), 483 + 300);
    // The graph's bitmap has to fit as soon as resize() returns, while the other two are compared
    // after a tick run by hand.
    EXPECT_EQ(window->GraphBitmap().size(), window->DrawingBox->size());
    window->TimerRefreshTimer();
    EXPECT_EQ(window->ScopeBitmap().size(), window->PaintBoxScope->size());
    EXPECT_EQ(window->SpectrumBitmap().size(), window->PaintBoxFFT->size());
    for (int i = 0; i < instruments.size(); ++i) EXPECT_EQ(instruments[i]->size(), designedSizes[i]) << i;

    window->resize(window->minimumSize());
    // Shows that the window really took its smallest size; otherwise the checks below would say
    // nothing about it.
    EXPECT_EQ(window->size(), window->minimumSize());
    EXPECT_EQ(window->GraphBitmap().size(), window->DrawingBox->size());
    for (int i = 0; i < instruments.size(); ++i) EXPECT_EQ(instruments[i]->size(), designedSizes[i]) << i;
    // findChildren() searches the whole tree, so nested widgets are checked too, each against its
    // direct parent, whose coordinates geometry() uses.
    for (QWidget* w : window->centralWidget()->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        EXPECT_TRUE(QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry()))
            << w->metaObject()->className() << " " << w->objectName().toStdString() << " " << w->geometry() << " in "
            << w->parentWidget()->size();
    }
}

}  // namespace
}  // namespace ws
