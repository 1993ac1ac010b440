// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include "common/WindowPlacement.h"

namespace ws {
namespace {

// Two screens side by side: 1920 x 1080, and 1280 x 1024 to its right.
const QList<QRect> kScreens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

TEST(WindowPlacement, StoredPositionKeepsItsTitleBarOnAScreen) {
    struct Case {
        const char* what;
        QRect frame;
        QPoint expected;
    } const cases[] = {
        {"on the first screen", QRect(50, 50, 1108, 705), QPoint(50, 50)},
        {"across both screens", QRect(1900, 500, 1108, 705), QPoint(1900, 500)},
        {"title bar half above the top", QRect(50, -12, 1108, 705), QPoint(50, -12)},
        {"title bar above the top", QRect(50, -13, 1108, 705), QPoint(50, 0)},
        {"climbed off the top and left", QRect(-6, -120, 1108, 705), QPoint(0, 0)},
        {"far above", QRect(100, -1000, 1108, 705), QPoint(100, 0)},
        {"far left", QRect(-2000, 300, 1108, 705), QPoint(0, 300)},
        {"far right: onto the second screen, inside it", QRect(5000, 100, 1108, 705), QPoint(2092, 100)},
        {"below the first screen's bottom edge", QRect(1850, 1070, 1108, 705), QPoint(812, 375)},
        {"too little of a narrow title bar", QRect(-60, 10, 80, 200), QPoint(0, 10)},
        {"a frame larger than its screen", QRect(-3000, -3000, 4000, 2000), QPoint(0, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(TitleBarOnScreen(c.frame, kScreens), c.expected) << c.what;
    EXPECT_EQ(TitleBarOnScreen(QRect(-5000, -5000, 100, 100), {}), QPoint(-5000, -5000)) << "no screens";
}

TEST(WindowPlacement, StoredHeightFitsTheScreen) {
    EXPECT_EQ(HeightOnScreen(2147483647, QRect(0, 0, 1920, 1080)), 1080 - kTitleBarHeight);
    EXPECT_EQ(HeightOnScreen(346, QRect(0, 0, 1920, 1080)), 346);
}

TEST(WindowPlacement, FirstPlaceIsBesideThenBelowThenLeftWhereThereIsRoom) {
    const QRect screen(0, 0, 1000, 600);
    struct Case {
        const char* what;
        QRect beside;
        QSize size;
        QPoint expected;
    } const cases[] = {
        {"right", QRect(50, 50, 500, 300), QSize(300, 250), QPoint(550, 50)},
        {"right, slid up to stay on the screen", QRect(0, 450, 500, 100), QSize(300, 250), QPoint(500, 350)},
        {"below", QRect(100, 0, 800, 300), QSize(300, 250), QPoint(100, 300)},
        {"below, slid left", QRect(650, 0, 200, 300), QSize(400, 250), QPoint(600, 300)},
        {"left", QRect(600, 0, 400, 300), QSize(300, 400), QPoint(300, 0)},
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceBeside(c.beside, c.size, screen, {}), c.expected) << c.what;
}

// No room beside: the table goes where it covers only the lower band, and the least of it.
TEST(WindowPlacement, WithoutRoomItCoversTheFewestInstruments) {
    const QRect screen(0, 0, 1000, 600);
    const QList<QRect> instruments{QRect(100, 0, 400, 200), QRect(500, 0, 400, 200), QRect(100, 200, 800, 200)};
    EXPECT_EQ(PlaceBeside(QRect(100, 0, 800, 400), QSize(300, 250), screen, instruments), QPoint(700, 350));
    // With nothing to cover, as near as it gets to the right of the window.
    EXPECT_EQ(PlaceBeside(QRect(100, 0, 800, 400), QSize(300, 250), screen, {}), QPoint(700, 0));
}

// Frames as the first start gives them: the main window's designed 1106 x 661 client area with
// its title bar and borders, the table window's 752 x 400.
TEST(WindowPlacement, FirstStartKeepsTheDesignedPlacesWhereTheyFitElseSetsBothSideBySide) {
    const QRect main(50, 50, 1114, 713);
    const QSize table(760, 420);
    constexpr int mainMinimum = 874, tableMinimum = 308;
    struct Case {
        QRect screen;
        QRect main;
        QRect table;
    } const cases[] = {
        // Full HD: the main window 4 pixels further left than designed, both at their sizes.
        {QRect(0, 0, 1920, 1080), QRect(46, 50, 1114, 713), QRect(1160, 50, 760, 420)},
        {QRect(0, 0, 2560, 1440), main, QRect(1164, 50, 760, 420)},
        // The laptop: the main window at its narrowest, the table beside it over the height.
        {QRect(0, 0, 1366, 768), QRect(0, 0, 874, 713), QRect(874, 0, 492, 768)},
        {QRect(0, 0, 1600, 900), QRect(0, 0, 874, 713), QRect(874, 0, 726, 900)},
        // Too small even for that: the main window stays, the table goes where PlaceBeside puts it.
        {QRect(0, 0, 1024, 768), main, QRect(PlaceBeside(main, table, QRect(0, 0, 1024, 768), {}), table)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen);
        const FirstPlaces places = ArrangeFirstStart(c.screen, main, mainMinimum, table, tableMinimum, {});
        EXPECT_EQ(places.main, c.main);
        EXPECT_EQ(places.table, c.table);
        if (c.screen.width() >= 1366) {
            EXPECT_TRUE(c.screen.contains(places.main) && c.screen.contains(places.table));
            EXPECT_FALSE(places.main.intersects(places.table));
        }
    }
}

// A later start, where the main window opens at its designed width and the table window where
// the user left it: the main window gives way to a table at its right, down to its minimum.
TEST(WindowPlacement, AtALaterStartTheMainWindowEndsWhereTheTableToItsRightBegins) {
    const QRect main(0, 0, 1114, 713);
    constexpr int mainMinimum = 874;
    struct Case {
        const char* table;
        QRect frame;
        int width;
    } const cases[] = {
        {"beside it, as the laptop's first start left it", QRect(874, 0, 492, 768), 874},
        {"further right, over its right end", QRect(1000, 100, 400, 300), 1000},
        {"further left than the narrowest main window allows", QRect(600, 0, 492, 768), mainMinimum},
        {"apart from it", QRect(1114, 0, 400, 300), 1114},
        {"below it", QRect(0, 713, 760, 420), 1114},
        {"over its left end", QRect(-200, 100, 400, 300), 1114},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(MainWidthBesideTable(main, mainMinimum, c.frame), c.width);
    }
}

}  // namespace
}  // namespace ws
