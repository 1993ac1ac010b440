// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "tests/MenuChecks.h"
#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/AboutBox.h"
#include "app/widgets/BevelPanel.h"
#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/PaintBox.h"
#include "app/widgets/PointerMeter.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "common/MenuMnemonics.h"
#include "measurement/Tonewheels.h"

namespace ws {
namespace {

// Checks the main window's fixed surface (start values, About box, menus, status bar hints) and
// how its table commands and the Rec Shift slider act on the level table. Tests start a window,
// work its widgets and actions directly, and read the result from the widgets, the table or the
// shared state. Two of them also follow the settings through closing: values are stored at exit
// and taken up by the next start, and a failed write ends in a warning. Several checks rely on no
// timer tick coming between an action and its result, as a tick carries out the pending rescale.
class MainWindowTest : public ::testing::Test, public MainWindowFixture {};

TEST_F(MainWindowTest, FirstRunStartsWithTheDesignedStateAndExitStoresEveryValue) {
    auto window = start();
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    EXPECT_EQ(window->centralWidget()->width(), 1106);
    // Central area and status bar together give the designed height; the menu bar and the window
    // frame are not part of the sum.
    EXPECT_EQ(window->centralWidget()->height() + window->StatusBar->height(), 661);
    EXPECT_EQ(window->windowTitle(), "Tevo Wheelsight Version 0.96");
    EXPECT_EQ(window->SliderLevel->value(), 100.0);
    EXPECT_EQ(window->SliderFineCal->value(), 10.0);
    EXPECT_EQ(window->SliderScale->value(), 0.0);
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
    EXPECT_TRUE(window->LogFFTswitch->isChecked());
    EXPECT_EQ(window->LogFFTswitch->caption(), "LOG");
    EXPECT_EQ(window->settings().LastTableUsed, "(none)");
    EXPECT_EQ(window->state().SelectedTonewheel, 1);
    // Still pending because no tick has run yet; the first one carries it out.
    EXPECT_TRUE(window->state().RescalePending);
    EXPECT_TRUE(window->TimerRefresh.isActive());
    // In milliseconds, which makes about 16 ticks a second.
    EXPECT_EQ(window->TimerRefresh.interval(), 60);
    EXPECT_EQ(window->GraphBitmap().size(), QSize(766, 341));
    EXPECT_EQ(window->ScopeBitmap().size(), QSize(258, 180));
    EXPECT_EQ(window->SpectrumBitmap().size(), QSize(483, 238));
    // Factory defaults in the table.
    EXPECT_EQ(window->table().cell(ColNote, 13), "C2");
    EXPECT_EQ(window->table().cell(ColFactory, 13), "15.6");
    // ASSERT stops at the first wrong row and names it, where EXPECT would report up to 96 of
    // them.
    for (int r = 1; r < window->table().rowCount(); ++r) ASSERT_EQ(window->table().cell(ColLevel, r), "0") << r;
    EXPECT_TRUE(notifier.warnings.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());

    window->move(120, 80);
    // Values that differ from the start values 100, 10 and 0, so the next run cannot show them by
    // falling back to defaults.
    window->SliderLevel->setValue(80.5);
    window->SliderFineCal->setValue(-3);
    window->SliderScale->setValue(20);
    // Taken while the window is still open, to compare with the height stored at exit.
    const int height = window->frameGeometry().height();
    quit(window);

    const auto store = stored();
    const std::pair<const char*, QVariant> expected[] = {
        {"MainFormTop", 80},    {"MainFormLeft", 120},         {"MainFormHeight", height},
        {"AudioInputIdx", 0},   {"InputCal", 80.5},            {"InputFine", -3.0},
        {"LastTableUsed", "(none)"}, {"AudioInputName", QString()},
    };
    for (const auto& [key, value] : expected) {
        // Tested first because a missing key reads as an empty string, which would pass for
        // AudioInputName, whose expected value is empty.
        ASSERT_TRUE(store->contains(key)) << key;
        // An INI file gives its values back as text, so both sides are compared as strings: -3.0
        // becomes "-3" and 80 becomes "80".
        EXPECT_EQ(store->value(key).toString(), value.toString()) << key;
    }

    // The next run restores position and calibration; "Rec Shift" always starts at 0.
    window = start();
    EXPECT_EQ(window->pos(), QPoint(120, 80));
    EXPECT_EQ(window->SliderLevel->value(), 80.5);
    EXPECT_EQ(window->SliderFineCal->value(), -3.0);
    EXPECT_EQ(window->SliderScale->value(), 0.0);
    EXPECT_TRUE(window->AbRockerSwitchStop->isChecked());
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenAreReportedAtExit) {
    auto window = start();
    // A folder stands where the settings file belongs.
    ASSERT_TRUE(QDir(settingsDir.path()).mkpath(QStringLiteral("Lindqvark/Wheelsight.conf")));
    // The folder was made after the start, so it is the write at exit that meets it.
    quit(window);
    // Guards the index below, and asks that the failure is reported once.
    ASSERT_EQ(notifier.warnings.size(), 1) << notifier.warnings.join('\n').toStdString();
    EXPECT_EQ(notifier.warnings[0], QStringLiteral("The settings could not be saved to %1.")
                                        .arg(QDir::toNativeSeparators(settingsDir.filePath(
                                            QStringLiteral("Lindqvark/Wheelsight.conf")))));
}

TEST_F(MainWindowTest, AboutDialogCarriesTheDesignedTexts) {
    auto window = start();
    // The box can be had from the window before it is shown, so its texts are checked without
    // opening it.
    AboutBox* about = window->aboutBox();
    EXPECT_EQ(about->windowTitle(), "About LQV Wheelsight");
    EXPECT_EQ(about->size(), QSize(585, 370));
    EXPECT_EQ(about->versionLabel()->text(), "Version 0.96");
    EXPECT_EQ(about->descriptionText()->text(),
              "Analyze Hammond organ generators, record \ntonewheel levels, export level tables for Vireo \n"
              "Tapering Editor.");
    EXPECT_TRUE(about->adviceText()->isReadOnly());
    EXPECT_EQ(about->adviceText()->toPlainText(),
              "To calibrate, connect REF and INP on Wheelsight probe \n"
              "box and adjust \"Input Cal\" slider so \"Input Level\" indicator \n"
              "matches 20mV.\n"
              "\n"
              "Right click in TG graph to select note.To edit TG note levels \n"
              "manually, set EDIT to ON and left click to set/draw point(s).");
    EXPECT_TRUE(about->okButton()->isDefault());

    window->About1->trigger();
    EXPECT_TRUE(about->isVisible());
    // Not modal, so the main window stays usable beside the advice on calibration, and the trigger
    // above returns while the box is open.
    EXPECT_FALSE(about->isModal());
    about->okButton()->click();
    EXPECT_FALSE(about->isVisible());
}

TEST_F(MainWindowTest, StatusBarShowsTheHintOfTheControlOrOfItsNearestEnclosingOne) {
    auto window = start();
    // Sends the event straight to the widget, so the result does not depend on where the real
    // pointer is. The return value is the message shown after the event.
    auto enter = [&](QWidget* widget) {
        // The three points are the local, scene and global positions; the same dummy point serves
        // for all of them.
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(widget, &event);
        return window->StatusBar->currentMessage();
    };
    auto leave = [&](QWidget* widget) {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
        return window->StatusBar->currentMessage();
    };
    // Finds a label by its text, for labels the window offers no member for. Without a match it
    // returns null, which the ASSERT_NE in the loop reports. The cast gives both returns the one
    // type a lambda needs.
    auto sideLabel = [&](const char* text) {
        for (QLabel* label : window->AbPanel4->findChildren<QLabel*>())
            if (label->text() == QLatin1String(text)) return label;
        return static_cast<QLabel*>(nullptr);
    };
    struct Case {
        QWidget* widget;
        const char* hint;
    } const cases[] = {
        {window->Ab120Meter1, "Input level on selected input device"},
        {window->LED_Valid, "Valid level detected, applied to table and graph"},
        {window->LabelFrequ, "Estimated frequency based on FFT sprectrum"},
        {window->LabelTGnum, "Tone wheel number according to Hammond B3/A100 numbering scheme"},
        {window->LabelTGlevel, "Level entry in table"},
        {window->LabelStripNumber, "Solder strip number, counted up from leftmost lug (1)"},
        {window->AbRockerSwitchStop, "Stop aquisition and graph/meter update"},
        {window->SliderLevel, "Calibrate input gain"},
        {window->SliderFineCal, "Calibrate input level (fine)"},
        {window->AbRockerSwitchEdit, "Switch to edit mode so left mouse click will set level"},
        {window->SliderScale, "Scaling applied to all level measurements (shift complete recording up/down)"},
        {window->PaintBoxScope, "Oscilloscope display of input signal"},
        {window->AbHMeterDeviation, "Deviation of input frequency in cents (may fluctuate on low frequencies)"},
        {window->LogFFTswitch, "Set FFT analyzer to linear (frequency) or logarithmic (octave) display"},
        {window->PaintBoxFFT,
         "Spectrum Analyzer, set to linear (frequency scale) or logarithmic (octave scale)  X axis"},
        // No hint on the control or anything around it.
        {window->AbPanel4, ""},
        {sideLabel("Note detected"), ""},
        {window->DrawingBox, ""},
    };
    // All cases share one status bar, and a message stays until something replaces it. The cases
    // without a hint come last, so the first of them also shows that the hint before it is
    // cleared.
    for (const Case& c : cases) {
        ASSERT_NE(c.widget, nullptr) << c.hint;
        EXPECT_EQ(enter(c.widget), QString::fromLatin1(c.hint)) << c.widget->metaObject()->className();
    }

    // Back from a label onto its panel, then off the panel onto a control without a hint.
    enter(window->PanelFrequ);
    enter(window->LabelFrequ);
    EXPECT_EQ(leave(window->LabelFrequ), "Estimated frequency based on FFT sprectrum");
    // The hint outlives the step from the label to the panel and goes when the panel itself is
    // left.
    EXPECT_EQ(leave(window->PanelFrequ), "");
}

TEST_F(MainWindowTest, MenuHasTheDesignedItemsShortcutsTagsAndHints) {
    auto window = start();
    struct Item {
        const char* caption;  // nullptr: a separator
        const char* shortcut;
        int tag;
        const char* hint;
    };
    // The expected menus in the order of the bar, separators included, so an item that is moved,
    // added or dropped fails the test. A new menu item needs its entry here.
    const std::pair<const char*, std::vector<Item>> menus[] = {
        {"File",
         {{"Import Reference Levels (Text)", "", 4, "Import a text file containing 91 level values to Reference column"},
          {"Import Levels (Text)", "", 5, "Import a text file containing 91 level values to Level column"},
          {nullptr, "", 0, ""},
          {"Export Scaled Levels (Text)", "", 0, ""},
          {nullptr, "", 0, ""},
          {"Print Graph", "Ctrl+P", 0, ""},
          {nullptr, "", 0, ""},
          {"Close Wheelsight", "Ctrl+Q", 0, ""}}},
        {"Edit",
         {{"Undo", "Ctrl+Z", 0, "Take back the last change of the table"},
          {"Redo", "Ctrl+Shift+Z", 0, "Make the change taken back again"}}},
        {"Actions",
         {{"Show Levels table", "Ctrl+T", 0, ""},
          {"Copy Levels to Reference", "Ctrl+R", 0, "Copy recorded and scaled levels to Reference column (can be undone)"},
          {"Clear Levels", "", 0, "Set Levels column to 0"},
          {"Calibrate Input...", "", 0, "Calibrate the input level against a steady sine of known level"},
          {nullptr, "", 0, ""},
          {"Reset to Default", "Ctrl+N", 0, "Reset to factory defaults (reload)"}}},
    };
    const QList<QAction*> bar = window->menuBar()->actions();
    // Five entries in the bar, of which the first three are compared item by item. For the input
    // device menu the title is checked, not its items.
    ASSERT_EQ(bar.size(), 5);
    EXPECT_EQ(WithoutMnemonics(bar[3]->text()), "Input Device");
    EXPECT_EQ(WithoutMnemonics(bar[4]->text()), "About");
    // About is a plain action in the bar and opens no menu.
    EXPECT_EQ(bar[4]->menu(), nullptr);
    // The texts are compared without their mnemonic marks, so the marks are checked separately:
    // two entries of one menu must not share a key.
    ExpectEachItemHasItsOwnMnemonic(bar);
    for (int m = 0; m < 3; ++m) {
        const auto& [title, items] = menus[m];
        ASSERT_EQ(WithoutMnemonics(bar[m]->text()), QString::fromLatin1(title));
        const QList<QAction*> actions = bar[m]->menu()->actions();
        ExpectEachItemHasItsOwnMnemonic(actions);
        // Must hold before the loop uses an index of the expected list on the actions.
        ASSERT_EQ(actions.size(), static_cast<int>(items.size())) << title;
        for (size_t i = 0; i < items.size(); ++i) {
            const Item& expected = items[i];
            const QAction* action = actions[static_cast<int>(i)];
            SCOPED_TRACE(std::string(title) + " item " + std::to_string(i));
            EXPECT_EQ(action->isSeparator(), expected.caption == nullptr);
            // A separator has no caption, shortcut or hint to compare, and a QString made from its
            // null caption would say nothing.
            if (expected.caption == nullptr) continue;
            EXPECT_EQ(WithoutMnemonics(action->text()), QString::fromLatin1(expected.caption));
            EXPECT_EQ(action->shortcut().toString(), QString::fromLatin1(expected.shortcut));
            // An action without data reads as 0, so tag 0 also stands for no tag at all.
            EXPECT_EQ(action->data().toInt(), expected.tag);
            EXPECT_EQ(action->statusTip(), QString::fromLatin1(expected.hint));
        }
    }

    // A highlighted item's hint reaches the status bar.
    window->ResetTable1->showStatusText(window->menuBar());
    EXPECT_EQ(window->StatusBar->currentMessage(), "Reset to factory defaults (reload)");
}

TEST_F(MainWindowTest, TableCommandsOfTheMenuEndGraphEditing) {
    auto window = start();
    LevelTable& table = window->table();
    // Spread over the rows by r % 4: row 1 holds "0", row 2 an empty text, row 3 "abc" and row 4
    // "12.3". A copy has to pass on empty and non-numeric texts unchanged.
    const QString scaled[] = {"12.3", "0", "", "abc"};
    // Run before every case, because the commands overwrite parts of what it writes.
    auto fillLevels = [&] {
        for (int r = 1; r < table.rowCount(); ++r) {
            table.setCell(ColLevel, r, QStringLiteral("7"));
            table.setCell(ColDistort, r, QStringLiteral("1.5"));
            table.setCell(ColScaled, r, scaled[r % 4]);
        }
    };
    struct Case {
        QAction* item;
        std::function<void()> check;
    } const cases[] = {
        {window->CopytoReference1,
         [&] {
             for (int r = 1; r < table.rowCount(); ++r) ASSERT_EQ(table.cell(ColRef, r), scaled[r % 4]) << r;
         }},
        {window->ActionClearLevels,
         [&] {
             // Clearing sets Level and Distort to "0" but leaves Scaled as it was; bringing that
             // column up to date is left to the pending rescale.
             for (int r = 1; r < table.rowCount(); ++r) {
                 ASSERT_EQ(table.cell(ColLevel, r), "0") << r;
                 ASSERT_EQ(table.cell(ColDistort, r), "0") << r;
                 ASSERT_EQ(table.cell(ColScaled, r), scaled[r % 4]) << r;
             }
         }},
        {window->ResetTable1,
         [&] {
             // A factory value shows that the reset filled the table with its defaults and did not
             // merely empty it.
             EXPECT_EQ(table.cell(ColFactory, 1), "68");
             for (int r = 1; r < table.rowCount(); ++r) ASSERT_EQ(table.cell(ColLevel, r), "0") << r;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->text().toStdString());
        fillLevels();
        window->AbRockerSwitchEdit->setChecked(true);
        // Cleared last before the trigger, so that finding it set afterwards can be put down to
        // the command and not to the filling above.
        window->state().RescalePending = false;
        c.item->trigger();
        c.check();
        EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
        EXPECT_TRUE(window->state().RescalePending);
    }
}

// Rec Shift rewrites the Scaled column, which the table file keeps: a step of its own, and undo
// moves the slider back with it.
TEST_F(MainWindowTest, RecShiftRescalesAtOnceAsAStepThatUndoTakesBackWithTheSlider) {
    auto window = start();
    LevelTable& table = window->table();
    // setData() is the way of a typed entry and leaves a step in the history, so there are older
    // steps beneath the one made by the slider.
    table.setData(table.index(30, ColLevel), QStringLiteral("20"));
    table.setData(table.index(30, ColScaled), QStringLiteral("20"));
    // Marks the present contents as the saved state, so the flag can show the shift leaving it and
    // the undo returning to it.
    table.setModified(false);
    window->SliderScale->setValue(-10);
    // -10 takes off ten percent: 20 * 0.90 = 18. No tick is called, so the slider itself must have
    // set off the rescale.
    EXPECT_EQ(table.cell(ColScaled, 30), "18");
    EXPECT_TRUE(table.isModified());
    // One undo has to bring back both the slider and the column. Were the slider left at -10, it
    // would no longer match the restored "20".
    table.undo();
    EXPECT_EQ(window->SliderScale->value(), 0.0);
    EXPECT_EQ(table.cell(ColScaled, 30), "20");
    EXPECT_FALSE(table.isModified());
}

}  // namespace
}  // namespace ws
