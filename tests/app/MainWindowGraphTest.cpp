// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QStatusBar>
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

// Pointing at a column names that tonewheel's values, EDIT off or on, without selecting it; the
// margin beside the columns names none.
TEST_F(MainWindowGraphTest, PointerOverAColumnShowsItsValuesInTheStatusBar) {
    auto window = start();
    // A measured level, which a tick's rescale (pending since start-up) keeps as it is.
    window->table().setCell(ColLevel, 22, "9.5");
    window->table().setCell(ColScaled, 22, "9.5");
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "EDIT on" : "EDIT off");
        window->AbRockerSwitchEdit->setChecked(edit);
        // The pointer comes into the graph, then rests on tonewheel 22.
        QTest::mouseMove(window->DrawingBox, QPoint(150, 150));
        QTest::mouseMove(window->DrawingBox, QPoint(200, 199));
        EXPECT_EQ(window->StatusBar->currentMessage(), "TG 22  A2  Factory 12.2 mV  Ref 0 mV  Level 9.5 mV  Scaled 9.5 mV  Distort 0 %");
        EXPECT_EQ(window->state().SelectedTonewheel, 1) << "pointing selects nothing";
        EXPECT_EQ(window->table().cell(ColScaled, 22), "9.5") << "nor writes";
        QTest::mouseMove(window->DrawingBox, QPoint(5, 199));
        EXPECT_EQ(window->StatusBar->currentMessage(), "");
    }
    // A level drawn with EDIT on is what the readout then says.
    QTest::mouseClick(window->DrawingBox, Qt::LeftButton, {}, QPoint(200, 199));
    EXPECT_EQ(window->StatusBar->currentMessage(), "TG 22  A2  Factory 12.2 mV  Ref 0 mV  Level 10 mV  Scaled 10 mV  Distort 0 %");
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
