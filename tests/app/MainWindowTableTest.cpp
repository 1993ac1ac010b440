// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/BevelPanel.h"
#include "app/widgets/RockerSwitch.h"
#include "app/widgets/ValueSlider.h"
#include "table/TableFiles.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// Drives the main window together with its table window through whole user actions on the level
// table: reopening the last file at start, column import and export, reports, printing, and the
// questions asked before changes are lost. Where a test needs a last table, its path is stored
// before start(), because the window loads it while starting. Answers for chooser and question are
// queued before an action is triggered, since the action asks for them while it runs. Results are
// then read from cells, captions, collected warnings and written files. The stored window values
// are written at closing, so tests close the window before reading them.
class MainWindowTableTest : public ::testing::Test, public MainWindowFixture {
protected:
    // A table file whose Level column reads 33 in every row.
    QString writeTableFile() {
        // The file is built from a table of its own, so that it can exist before any window is
        // started.
        MeasurementState scratchState;
        LevelTable scratch(scratchState);
        scratch.resetToDefault();
        // Rows count from 1 and rowCount() includes row 0: with 97 rows this fills rows 1 to 96.
        // The default level is "0", so a 33 found later must have come from the file.
        for (int r = 1; r < scratch.rowCount(); ++r) scratch.setCell(ColLevel, r, QStringLiteral("33"));
        const QString path = settingsDir.filePath(QStringLiteral("generator.vra"));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not
        // compile in a function that returns a QString.
        EXPECT_TRUE(SaveStringGrid(scratch, path).ok());
        return path;
    }
    // Has an effect on the window only when called before start().
    void storeLastTable(const QString& path) { stored()->setValue(QStringLiteral("LastTableUsed"), path); }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = settingsDir.filePath(name);
        // The destructor closes the file on return, so the bytes are written out before a caller
        // uses the path. WriteOnly empties an existing file of that name.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A level column file of the values 1 to 91, each followed by suffix.
    QString writeLevelColumn(const QByteArray& suffix) {
        // With the suffix ",5" the lines read "1,5" to "91,5"; with an empty suffix they read "1"
        // to "91". There is no header line.
        QByteArray bytes;
        for (int r = 1; r <= 91; ++r) bytes += QByteArray::number(r) + suffix + "\n";
        return writeFile(QStringLiteral("levels.txt"), bytes);
    }
};

TEST_F(MainWindowTableTest, LastTableFileIsLoadedAtStartAndNamedInTheCaption) {
    const QString path = writeTableFile();
    storeLastTable(path);
    auto window = start();
    EXPECT_TRUE(window->tableWindow()->isVisible());
    // The caption carries the bare file name, while the stored setting checked at the end keeps
    // the full path.
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (" + QFileInfo(path).fileName() + ")");
    EXPECT_EQ(window->table().cell(ColLevel, 40), "33");
    quit(window);
    EXPECT_EQ(stored()->value(QStringLiteral("LastTableUsed")).toString(), path);
}

// A table reopened at start and nothing measured since: the report describes the table on screen.
TEST_F(MainWindowTableTest, AReportOfAReopenedTableDescribesItsRows) {
    storeLastTable(writeTableFile());
    auto window = start();
    const QString reportFile = settingsDir.filePath(QStringLiteral("reopened.csv"));
    // Queued before the trigger, since saving the report asks for the file name at once.
    chooser->answers << reportFile;
    window->tableWindow()->SaveReport1->trigger();
    QFile report(reportFile);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << notifier.warnings.join('\n').toStdString();
    const QStringList lines = QString::fromUtf8(report.readAll()).split(QStringLiteral("\r\n"));
    // Guards the fixed indexes below: lines[93] must exist.
    ASSERT_GT(lines.size(), 93);
    // Line t describes tonewheel t, because index 0 holds a line that comes before the data rows.
    for (int t = 1; t <= 91; ++t) {
        // section() counts from 0, so this is the fifth field. Commas are split without regard to
        // quoting: a comma inside an earlier field would shift the numbers 4 and 19.
        EXPECT_EQ(lines[t].section(',', 4, 4), "33") << lines[t].toStdString();
        EXPECT_EQ(lines[t].section(',', 19, 19), "from-table") << lines[t].toStdString();
    }
    // The three counts cover the 91 tonewheels: 0 + 91 + 0. Nothing was measured in this run, so
    // all of them are put down to the table.
    EXPECT_EQ(lines[93], "# rows: 0 from this run; 91 from the table (its levels and harmonics as they stand); 0 not measured");
}

TEST_F(MainWindowTableTest, LastTableFileThatIsGoneGivesNoneAndExitStoresNone) {
    const QString path = writeTableFile();
    storeLastTable(path);
    // The path is already stored, so the start meets a name without a file behind it.
    QFile::remove(path);
    auto window = start();
    // The settings and the document both have to give up the name, or the missing file would still
    // be named in one of them.
    EXPECT_EQ(window->settings().LastTableUsed, "(none)");
    EXPECT_EQ(window->session().document().lastTableName(), "(none)");
    EXPECT_EQ(window->table().cell(ColLevel, 40), "0");
    quit(window);
    EXPECT_EQ(stored()->value(QStringLiteral("LastTableUsed")).toString(), "(none)");
}

TEST_F(MainWindowTableTest, ExitStoresTheTableWindowsValuesToo) {
    auto window = start();
    // move() takes x before y: 300 becomes TableFormLeft and 200 TableFormTop.
    window->tableWindow()->move(300, 200);
    quit(window);
    const auto store = stored();
    EXPECT_EQ(store->value(QStringLiteral("TableFormTop")).toInt(), 200);
    EXPECT_EQ(store->value(QStringLiteral("TableFormLeft")).toInt(), 300);
    // No height was set here, so the test asks only that one was stored.
    EXPECT_TRUE(store->contains(QStringLiteral("TableFormHeight")));
}

TEST_F(MainWindowTableTest, ColumnImportsAndExportFromTheMainMenuEndGraphEditing) {
    auto window = start();
    // A comma as decimal sign is part of the check: "1,5" in the file has to arrive as "1.5" in
    // the cell.
    const QString column = writeLevelColumn(",5");
    struct Case {
        QAction* item;
        int column;
    } const imports[] = {{window->ImportReferenceLevelsText1, ColRef}, {window->ImportLevelsText1, ColLevel}};
    for (const Case& c : imports) {
        SCOPED_TRACE(c.item->text().toStdString());
        // Switched on again in each pass, because the import before it has switched editing off.
        window->AbRockerSwitchEdit->setChecked(true);
        chooser->answers = {column};
        c.item->trigger();
        EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
        // The first and the last value together show that no line was skipped and that the column
        // did not slip by a row.
        EXPECT_EQ(window->table().cell(c.column, 1), "1.5");
        EXPECT_EQ(window->table().cell(c.column, 91), "91.5");
    }

    const QString exported = settingsDir.filePath(QStringLiteral("scaled.txt"));
    // Written straight into the Scaled column, so the exported text does not depend on a rescale.
    window->table().setCell(ColScaled, 1, QStringLiteral("12.5"));
    window->AbRockerSwitchEdit->setChecked(true);
    chooser->answers = {exported};
    window->ExportScaledLevelsText1->trigger();
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The export opens with the column's name and ends its lines with CR LF; the first value
    // follows directly in the second line.
    EXPECT_TRUE(file.readAll().startsWith("Scaled\r\n12.5\r\n"));
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join('\n').toStdString();
}

TEST_F(MainWindowTableTest, TableWindowHidesAndShowsAgainAndItsMenuHintsReachTheStatusBar) {
    auto window = start();
    // Closing hides the table window without destroying it: the same window is shown again by the
    // main menu below.
    window->tableWindow()->CloseTaperEditor1->trigger();
    EXPECT_FALSE(window->tableWindow()->isVisible());
    window->ShowLevlelstable1->trigger();
    EXPECT_TRUE(window->tableWindow()->isVisible());

    // The signal is emitted by hand, so neither an open menu nor a mouse pointer is needed.
    emit window->tableWindow()->LoadTable1->hovered();
    EXPECT_EQ(window->StatusBar->currentMessage(), "Open table from .VRA file (text-readable)");

    // The table window's own "Copy Levels to Reference" runs the main window's, which ends editing.
    window->AbRockerSwitchEdit->setChecked(true);
    // The copy takes the Scaled column, so the text is placed there and looked for in the same row
    // of the reference column.
    window->table().setCell(ColScaled, 5, QStringLiteral("4.4"));
    window->tableWindow()->CopytoReference1->trigger();
    EXPECT_EQ(window->table().cell(ColRef, 5), "4.4");
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
}

TEST_F(MainWindowTableTest, PrintedTableNamesItsFileAndTheControlsUnderTheDate) {
    storeLastTable(writeTableFile());
    auto window = start();
    window->SliderLevel->setValue(110);
    window->SliderFineCal->setValue(7);
    window->SliderScale->setValue(-20);
    const QString pdf = settingsDir.filePath(QStringLiteral("table.pdf"));
    // Has to be set up before the trigger that opens the dialog. The lambda refers to pdf, which
    // lives until the end of the test.
    WhenPrintDialogOpens([&](QPrintDialog& dialog) { AcceptToPdf(dialog, pdf); });
    window->tableWindow()->PrintTable1->trigger();
    ASSERT_EQ(PdfPageCount(pdf), 2);
    // Both pages must carry the line. simplified() folds runs of white space and line breaks into
    // single blanks, so the spacing of the extracted text does not matter.
    for (int page = 1; page <= 2; ++page)
        EXPECT_TRUE(PdfText(pdf, page).simplified().contains("Table: generator.vra Input Gain: 110 Fine Calib.: 7 Rec Shift: -20 %"))
            << page << ": " << PdfText(pdf, page).toStdString();
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

TEST_F(MainWindowTableTest, TickWithStopOnShowsNothingValidAndCarriesOutTheRescale) {
    auto window = start();
    // A precondition: with measuring stopped, the tick has no input that could change the two
    // levels below.
    ASSERT_TRUE(window->AbRockerSwitchStop->isChecked());
    window->table().setCell(ColLevel, 30, QStringLiteral("20"));
    window->table().setCell(ColLevel, 31, QStringLiteral("0.05"));
    window->SliderScale->setValue(10);
    // The tick is called directly, so the test need not wait for the timer.
    window->TimerRefreshTimer();
    // A scale of 10 adds ten percent: 20 * 1.10 = 22. In the next row 0.05 * 1.10 = 0.055, which
    // comes out as "0".
    EXPECT_EQ(window->table().cell(ColScaled, 30), "22");
    EXPECT_EQ(window->table().cell(ColScaled, 31), "0");
    EXPECT_FALSE(window->state().RescalePending);
    EXPECT_EQ(window->LabelFrequ->text(), "0.0 Hz");
    // The dark face and text colours are the unlit state of the lamp.
    EXPECT_EQ(window->LED_Valid->faceColour(), QColor(0, 48, 0));
    EXPECT_EQ(window->LED_Valid->textColour(), QColor(48, 48, 48));
    // The first tick shows the solder strip of the selected tonewheel 1.
    EXPECT_EQ(window->LabelStripNumber->text(), "90");
}

TEST_F(MainWindowTableTest, AStartLeavesNothingUnsavedWhetherOrNotALastTableIsLoaded) {
    // A table saved straight after measuring: its Scaled texts are not those the rescale gives.
    MeasurementState scratchState;
    LevelTable scratch(scratchState);
    scratch.resetToDefault();
    // At scale 0 a rescale would turn a level of 20 into a scaled "20". The differing "19.7" makes
    // a rescale change the cell, which must not count as an unsaved change.
    scratch.setCell(ColLevel, 40, QStringLiteral("20"));
    scratch.setCell(ColScaled, 40, QStringLiteral("19.7"));
    const QString measured = settingsDir.filePath(QStringLiteral("measured.vra"));
    ASSERT_TRUE(SaveStringGrid(scratch, measured).ok());
    // Closing the first window stores a last table as well, so the name is set anew before each
    // start.
    for (const QString& last : {QStringLiteral("(none)"), measured}) {
        SCOPED_TRACE(last.toStdString());
        storeLastTable(last);
        auto window = start();
        // The start leaves a rescale pending. This tick lets it happen before the table is checked
        // for changes.
        window->TimerRefreshTimer();
        EXPECT_FALSE(window->table().isModified());
        EXPECT_FALSE(window->table().history().canUndo());
        EXPECT_EQ(window->tableWindow()->windowTitle(),
                  last == measured ? QStringLiteral("Generator Levels (measured.vra)")
                                   : QStringLiteral("Generator Levels (default)"));
        // A modified table would bring up a question here, so an empty list confirms the same
        // thing from the user's side.
        window->CloseAnalyzer1->trigger();
        EXPECT_TRUE(question->asked.isEmpty());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(MainWindowTableTest, ALastTableThatIsNotATableIsRefusedAndForgotten) {
    // 2 * 1024 * 1024 = 2097152 line ends under a .vra name: the extension fits, so the refusal
    // has to come from what the file holds.
    const QString path = writeFile(QStringLiteral("recording.vra"), QByteArray(2 * 1024 * 1024, '\n'));
    storeLastTable(path);
    auto window = start();
    EXPECT_EQ(window->session().document().lastTableName(), "(none)");
    // The table keeps its usual size, row 0 and rows 1 to 96, however many lines the refused file
    // has.
    EXPECT_EQ(window->table().rowCount(), 97);
    // One warning for one refused file; a second would mean it was tried or reported twice.
    EXPECT_EQ(notifier.warnings.size(), 1);
    quit(window);
    EXPECT_EQ(stored()->value(QStringLiteral("LastTableUsed")).toString(), "(none)");
}

TEST_F(MainWindowTableTest, MainWindowCommandsThatDiscardUnsavedChangesAskFirstAndCancelChangesNothing) {
    auto window = start();
    const QString column = writeLevelColumn("");
    using Answer = UnsavedChangesQuestion::Answer;
    // These commands either overwrite cells or close the window, so all five have to ask before
    // they do anything.
    for (QAction* item : {window->ResetTable1, window->ActionClearLevels, window->ImportReferenceLevelsText1,
                          window->ImportLevelsText1, window->CloseAnalyzer1}) {
        SCOPED_TRACE(item->text().toStdString());
        window->AbRockerSwitchEdit->setChecked(true);
        // Neither "typed" nor "ref" can come from an import or a reset, so finding them afterwards
        // shows that the cells were left alone. The change also makes the table unsaved, which
        // calls for the question.
        window->table().setCell(ColLevel, 1, QStringLiteral("typed"));
        window->table().setCell(ColRef, 1, QStringLiteral("ref"));
        question->answers = {Answer::Cancel};
        // A valid file stands ready, so an import that went on in spite of Cancel would show in
        // the cells.
        chooser->answers = {column};
        item->trigger();
        // Exactly one question per command. takeFirst() below needs an entry and empties the list
        // for the next pass.
        ASSERT_EQ(question->asked.size(), 1);
        EXPECT_TRUE(question->asked.takeFirst().startsWith("The table holds changes that have not been saved."));
        EXPECT_EQ(window->table().cell(ColLevel, 1), "typed");
        EXPECT_EQ(window->table().cell(ColRef, 1), "ref");
        EXPECT_TRUE(window->AbRockerSwitchEdit->isChecked());
        EXPECT_TRUE(window->isVisible());
    }
    // MainFormTop is stored at closing, so its absence shows that the cancelled close wrote
    // nothing.
    EXPECT_FALSE(stored()->contains(QStringLiteral("MainFormTop"))) << "closing was cancelled";

    // Discard goes on; a saved table is closed without a question.
    question->answers = {Answer::Discard};
    window->ResetTable1->trigger();
    EXPECT_EQ(window->table().cell(ColRef, 1), "0");
    EXPECT_FALSE(window->AbRockerSwitchEdit->isChecked());
    // Saving under a name asks the chooser. Afterwards the table counts as saved, which the close
    // below relies on.
    chooser->answers = {settingsDir.filePath(QStringLiteral("saved.vra"))};
    window->tableWindow()->SaveTableas1Click();
    // Drops the question that the reset asked, so that what is found below can come only from
    // closing.
    question->asked.clear();
    window->CloseAnalyzer1->trigger();
    EXPECT_TRUE(question->asked.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(stored()->contains(QStringLiteral("MainFormTop")));
}

TEST_F(MainWindowTableTest, ATerminationSignalClosesWithoutAsking) {
    auto window = start();
    // An unsaved change, for which the menu's close command would ask.
    window->table().setCell(ColLevel, 1, QStringLiteral("typed"));
    window->closeWithoutAsking();
    EXPECT_TRUE(question->asked.isEmpty());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(stored()->contains(QStringLiteral("MainFormTop")));
}

TEST_F(MainWindowTableTest, LogLinSwitchNamesItsAxis) {
    auto window = start();
    // The switch starts at LOG, so the first click gives LIN and the second leads back to LOG.
    const char* expected[] = {"LIN", "LOG"};
    for (const char* text : expected) {
        QTest::mouseClick(window->LogFFTswitch, Qt::LeftButton);
        EXPECT_EQ(window->LogFFTswitch->caption(), text);
    }
}

}  // namespace
}  // namespace ws
