// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/BevelPanel.h"
#include "table/LevelTable.h"
#include "app/tablewindow/QtLevelGridView.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// A desktop with a dark colour scheme, as a platform theme would hand it to the program.
QPalette darkDesktop() {
    QPalette dark(QColor(53, 53, 53));
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase})
        dark.setColor(role, QColor(40, 40, 40));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    return dark;
}

struct Pixels {
    QColor background;  // near the top left corner
    int darkest = 255;  // the lowest lightness of any pixel
    int redText = 0;    // pixels that are clearly red
};

Pixels sample(const QImage& image, const QRect& area) {
    Pixels p;
    p.background = image.pixelColor(area.topLeft() + QPoint(2, 2));
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            p.darkest = std::min(p.darkest, c.lightness());
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++p.redText;
        }
    return p;
}

class MainWindowPaletteTest : public ::testing::Test, public MainWindowFixture {
protected:
    MainWindowPaletteTest() : desktop_(QApplication::palette()) { QApplication::setPalette(darkDesktop()); }
    ~MainWindowPaletteTest() override { QApplication::setPalette(desktop_); }

private:
    QPalette desktop_;
};

// The windows keep their light design under a dark desktop palette set before they exist: the
// table's plain headers stay black on their light face, the fixed columns sit on the light button
// face, and the readouts keep their colours on light panels.
TEST_F(MainWindowPaletteTest, ADarkDesktopLeavesBothWindowsInTheirDesignColours) {
    auto window = start();
    const QColor face(240, 240, 240);

    TForm13& tableWindow = *window->tableWindow();
    LevelGridView& grid = *tableWindow.StringGridLevels;
    const QImage table = tableWindow.grab().toImage();
    auto cellArea = [&](int column, int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, column));
        return QRect(grid.viewport()->mapTo(&tableWindow, cell.topLeft()), cell.size()).adjusted(1, 1, -1, -1);
    };
    for (const int column : {static_cast<int>(ColTonewheel), static_cast<int>(ColK2)}) {
        SCOPED_TRACE(column);
        const Pixels header = sample(table, cellArea(column, 0));
        EXPECT_EQ(header.background, HeaderColors[static_cast<std::size_t>(column)].toQColor());
        EXPECT_LT(header.darkest, 60) << "the header's text is black";
    }
    EXPECT_EQ(sample(table, cellArea(ColTonewheel, 5)).background, face) << "a fixed column away from the current row";

    const QImage main = window->grab().toImage();
    const QRect frequ(window->PanelFrequ->mapTo(window.get(), QPoint(0, 0)), window->PanelFrequ->size());
    const Pixels readout = sample(main, frequ.adjusted(1, 1, -1, -1));
    EXPECT_EQ(readout.background, face);
    EXPECT_GT(readout.redText, 10) << "the frequency readout is red";
    EXPECT_EQ(main.pixelColor(window->AbPanel4->mapTo(window.get(), QPoint(4, 4))), face) << "the panel under the readouts";

    quit(window);
}

}  // namespace
}  // namespace ws
