// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/PaintBox.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"

namespace ws {
namespace {

class MainWindowGraphTest : public ::testing::Test, public MainWindowFixture {};

// (200, 199) lies on tonewheel 22 at 10 mV in the 766 x 341 screen graph.
TEST_F(MainWindowGraphTest, MouseInTheGraphSelectsAndWithEditDrawsLevels) {
    struct Case {
        Qt::MouseButton button;
        bool edit;
        double recShift;
        const char* scaled;
        const char* level;
    } const cases[] = {
        {Qt::LeftButton, true, 10, "10", "9.1"},
        {Qt::LeftButton, true, 0, "10", "10"},
        {Qt::LeftButton, false, 0, "0", "0"},
        {Qt::RightButton, true, 0, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " edit " << c.edit << " shift " << c.recShift);
        auto window = start();
        window->AbRockerSwitchEdit->setChecked(c.edit);
        window->SliderScale->setValue(c.recShift);
        window->state().RescalePending = false;
        QTest::mouseClick(window->DrawingBox, c.button, {}, QPoint(200, 199));
        EXPECT_EQ(window->table().cell(ColScaled, 22), c.scaled);
        EXPECT_EQ(window->table().cell(ColLevel, 22), c.level);
        EXPECT_EQ(window->state().SelectedTonewheel, 22);
        EXPECT_EQ(window->table().currentRow(), 22);
        EXPECT_EQ(window->LabelTGnum->text(), "22");
        EXPECT_EQ(window->LabelTGlevel->text(), QString::fromLatin1(c.level) + " mV");
        EXPECT_TRUE(window->state().RescalePending) << "released";
        // The selection's readouts stay until a valid measurement replaces them.
        for (int tick = 0; tick < 3; ++tick) window->TimerRefreshTimer();
        EXPECT_EQ(window->LabelTGnum->text(), "22");
        EXPECT_EQ(window->LabelTGlevel->text(), QString::fromLatin1(c.level) + " mV");
    }
}

TEST_F(MainWindowGraphTest, PrintGraphPrintsOnePageAndRestartsTheTimer) {
    auto window = start();
    window->SliderLevel->setValue(90);
    window->SliderFineCal->setValue(-5);
    window->SliderScale->setValue(12);
    const QString pdf = settingsDir.filePath(QStringLiteral("graph.pdf"));
    window->state().RescalePending = false;
    WhenPrintDialogOpens([&](QPrintDialog& dialog) {
        EXPECT_FALSE(window->TimerRefresh.isActive());
        AcceptToPdf(dialog, pdf);
    });
    window->PrintGraph1->trigger();
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_TRUE(PdfText(pdf).simplified().contains("Table: (none) Input Gain: 90 Fine Calib.: -5 Rec Shift: 12 %"))
        << PdfText(pdf).toStdString();
    EXPECT_TRUE(window->TimerRefresh.isActive());
    EXPECT_TRUE(window->state().RescalePending);
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

}  // namespace
}  // namespace ws
