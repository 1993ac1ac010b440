// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/TableRows.h"
#include "tests/app/AppTestSupport.h"

#include "common/MenuMnemonics.h"
#include "measurement/audio/AudioDevices.h"
#include "table/TableFiles.h"
#include "table/TextFileLines.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// Follows unsaved table changes through the ways a run can end: killed, session end, closed
// without a question, or closed normally. A test starts the program, changes its table, ends that
// run by destroying or closing the window, and starts it again on the same settings and recovery
// folder, which carry the state from one run to the next. What the new run asks, shows and leaves
// in the recovery file is then compared with the rows noted before. The last tests check that the
// chosen input device is stored at once and that a table named at the start is opened.
class MainWindowRecoveryTest : public ::testing::Test, public MainWindowFixture {
protected:
    // The name must be the one the program writes to; with any other, the checks that the file is
    // gone would pass without showing anything.
    QString recoveryFile() const { return QDir(RecoveryFolder()).filePath(QStringLiteral("unsaved-table.json")); }
    // Reads the file anew at each call and gives nullopt when it cannot be opened. Tests that use
    // the result with -> count on the file being there.
    std::optional<RecoveredTable> recoveryContent() const {
        QFile file(recoveryFile());
        return file.open(QIODevice::ReadOnly) ? ReadRecoveryText(file.readAll()) : std::nullopt;
    }
    // Builds the file from a table and state of its own, so no running window is touched: default
    // values, except level 33 at tonewheel 1.
    QString writeTableFile(const QString& name) {
        MeasurementState scratchState;
        LevelTable scratch(scratchState);
        scratch.resetToDefault();
        scratch.setCell(ColLevel, 1, QStringLiteral("33"));
        const QString path = settingsDir.filePath(name);
        EXPECT_TRUE(SaveStringGrid(scratch, path).ok());
        return path;
    }
    // What the user measured and typed: a file of its own, levels, a Scaled text no rescale
    // would give.
    std::vector<QStringList> workOn(TForm12& window) {
        // The scripted answer has to be in place before the load command asks for a file.
        chooser->answers = {writeTableFile(QStringLiteral("organ.vra"))};
        window.tableWindow()->LoadTable1Click();
        LevelTable& table = window.table();
        table.setCell(ColLevel, 40, QStringLiteral("20"));
        table.setCell(ColScaled, 40, QStringLiteral("19.7"));
        // A comma and quotation marks inside one cell show whether such text comes back from the
        // recovery file character for character.
        table.setCell(ColK2, 41, QStringLiteral(R"(typed, "quoted")"));
        return TableRows(table);
    }
};

TEST_F(MainWindowRecoveryTest, AProgramThatEndsWithoutClosingLeavesItsTableAndTheNextStartRestoresIt) {
    auto window = start();
    const std::vector<QStringList> work = workOn(*window);
    // Writes at once instead of waiting for the next write to fall due, so the file is complete
    // before the window is destroyed.
    window->recovery()->writeNow();
    window.reset();  // killed: no close, no question, no settings

    window = start();
    // The restore question is a new one at each start, so asked counts this run's questions only.
    // ASSERT stops here when there is none, since asked[0] is read next.
    ASSERT_EQ(restore->asked.size(), 1);
    // The table's levels are counted, the one read from the file and the one typed.
    EXPECT_TRUE(restore->asked[0].startsWith(
        QStringLiteral("Wheelsight was not closed normally. Restore the unsaved changes of \"%1\" (2 tonewheels "
                       "measured, last change ")
            .arg(DisplayName(settingsDir.filePath("organ.vra")))))
        << restore->asked[0].toStdString();
    EXPECT_EQ(TableRows(window->table()), work);
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (organ.vra)*");
    EXPECT_TRUE(window->table().isModified());
    // The restored table keeps its connection to organ.vra, the file it was loaded from.
    EXPECT_EQ(window->session().document().lastTableName(), settingsDir.filePath("organ.vra"));
    // A tick run by hand would carry out a pending rescale, and that would replace the 19.7 typed
    // beside a level of 20.
    window->TimerRefreshTimer();
    EXPECT_EQ(window->table().cell(ColScaled, 40), "19.7") << "no rescale of what was on screen";
    EXPECT_EQ(recoveryContent()->rows, work) << "kept again at once";

    // Saved, it is gone, and the start after a normal close asks nothing.
    window->tableWindow()->SaveTable1->trigger();
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    quit(window);
    window = start();
    EXPECT_TRUE(restore->asked.isEmpty());
    // This 20 comes from the saved organ.vra, as the recovery file is gone by now.
    EXPECT_EQ(window->table().cell(ColLevel, 40), "20");
}

TEST_F(MainWindowRecoveryTest, DiscardDeletesTheLeftTableAndStartsAsUsual) {
    const QString last = writeTableFile(QStringLiteral("last.vra"));
    // Stored before the first start, so the setting names last.vra until workOn() opens organ.vra.
    // The title after the restart then tells which of the two was remembered.
    stored()->setValue(QStringLiteral("LastTableUsed"), last);
    auto window = start();
    workOn(*window);
    window->recovery()->writeNow();
    window.reset();

    // The answer must be set before start(), because the question is asked during it.
    restoreAnswer = RestoreQuestion::Answer::Discard;
    window = start();
    EXPECT_EQ(restore->asked.size(), 1);
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    EXPECT_FALSE(window->table().isModified());
    // organ.vra has a level at tonewheel 1 only, so 0 here means that the discarded 20 did not
    // come back.
    EXPECT_EQ(window->table().cell(ColLevel, 40), "0");
    // The table opened last was remembered at once, before the program was killed.
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (organ.vra)");
    // Ended without a close again, but this time nothing was changed, so the next start has
    // nothing to ask about.
    window.reset();
    window = start();
    EXPECT_TRUE(restore->asked.isEmpty());
}

TEST_F(MainWindowRecoveryTest, AnUnreadableRecoveryFileIsPutAsideReportedAndTheStartGoesOn) {
    // The program has not run yet in this test, and opening a QFile for writing does not create
    // missing folders.
    QDir().mkpath(RecoveryFolder());
    QFile broken(recoveryFile());
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The text breaks off inside the rows array, as after an interrupted write, so it is not valid
    // JSON.
    broken.write("{\"format\": \"Wheelsight unsaved table 1\", \"rows\": [[");
    // Closing flushes the text to disk before the program looks for it.
    broken.close();
    auto window = start();
    EXPECT_TRUE(restore->asked.isEmpty());
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith("The unsaved table of an earlier run could not be read. It was kept as "));
    EXPECT_TRUE(QFile::exists(recoveryFile() + ".unreadable"));
    EXPECT_TRUE(window->tableWindow()->isVisible());
    EXPECT_TRUE(window->TimerRefresh.isActive());
}

TEST_F(MainWindowRecoveryTest, ASecondProgramLeavesTheFirstOnesRecoveryFileAlone) {
    auto first = start();
    const std::vector<QStringList> work = workOn(*first);
    first->recovery()->writeNow();
    // The second start() points restore at its own question, so the first one's is kept here to be
    // checked as well.
    ScriptedRestoreQuestion* firstRestore = restore;

    auto second = start();
    EXPECT_TRUE(restore->asked.isEmpty()) << "the first one's table is no left-over";
    EXPECT_TRUE(firstRestore->asked.isEmpty());
    // The first program still runs and holds the lock, and this decides that the second may not
    // write the recovery file.
    EXPECT_FALSE(second->recovery()->holdsLock());
    // Gives the second program an unsaved change, so that its close would have something to write
    // over the first one's rows.
    second->table().setCell(ColLevel, 2, QStringLiteral("second"));
    second->closeWithoutAsking();
    EXPECT_EQ(recoveryContent()->rows, work);
    second.reset();
    first->closeWithoutAsking();
    EXPECT_EQ(recoveryContent()->rows, work);
}

TEST_F(MainWindowRecoveryTest, ClosingWithoutAQuestionKeepsTheChangesOfTheLastMomentAndClosingNormallyDoesNot) {
    using Answer = UnsavedChangesQuestion::Answer;
    auto window = start();
    // The desktop's session ends: the program keeps what it has at once, and may go on running.
    window->table().setCell(ColLevel, 3, QStringLiteral("first"));
    // The window stays open after this, which lets the test change the table again below.
    window->saveForSessionEnd();
    ASSERT_TRUE(recoveryContent().has_value());
    EXPECT_EQ(recoveryContent()->rows, TableRows(window->table()));
    EXPECT_TRUE(stored()->contains(QStringLiteral("MainFormTop"))) << "the settings are written too";
    // Changed after the last write, and closed before the next one was due.
    window->table().setCell(ColLevel, 3, QStringLiteral("last"));
    window->closeWithoutAsking();
    EXPECT_EQ(recoveryContent()->rows, TableRows(window->table()));
    window.reset();

    // Discarded or saved when asked at the close: nothing left for the next start.
    for (const Answer answer : {Answer::Discard, Answer::Save}) {
        // Each round needs a recovery file left by the run before it: the first has the one from
        // the close above, the second the one made at the end of the Discard round.
        window = start();
        ASSERT_EQ(restore->asked.size(), 1);
        // It is "last" and not "first", so the close wrote the table once more after the
        // session-end write.
        EXPECT_EQ(window->table().cell(ColLevel, 3), "last");
        question->answers = {answer};
        chooser->answers = {settingsDir.filePath(QStringLiteral("saved.vra"))};
        window->CloseAnalyzer1->trigger();
        EXPECT_EQ(question->asked.size(), 1);
        EXPECT_FALSE(QFile::exists(recoveryFile()));
        window.reset();
        if (answer == Answer::Discard) {
            // Brought back for the Save round.
            window = start();
            window->table().setCell(ColLevel, 3, QStringLiteral("last"));
            window->closeWithoutAsking();
            window.reset();
        }
    }
    window = start();
    EXPECT_TRUE(restore->asked.isEmpty());
}

TEST_F(MainWindowRecoveryTest, TheChosenInputDeviceIsStoredAtOnce) {
    StartOptions demo;
    demo.demo = true;
    auto window = start(demo);
    // Menu texts can carry an ampersand marking the keyboard letter, so it is taken out before the
    // names are compared.
    for (QAction* item : window->SelectInputDevice1->actions())
        if (WithoutMnemonics(item->text()) == SimulatedGeneratorName()) item->trigger();
    // Before any close: a crash now keeps the choice.
    EXPECT_EQ(stored()->value(QStringLiteral("AudioInputName")).toString(), SimulatedGeneratorName());
}

TEST_F(MainWindowRecoveryTest, ATableNamedOnTheCommandLineIsOpenedAsOpenTableWould) {
    StartOptions options;
    options.tableFile = writeTableFile(QStringLiteral("organ.vra"));
    auto window = start(options);
    EXPECT_EQ(window->table().cell(ColLevel, 1), "33");
    // No asterisk follows the name: a table opened this way does not count as modified.
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (organ.vra)");
    EXPECT_EQ(window->session().document().lastTableName(), options.tableFile);
    // The signal is sent by hand because the menu is never opened here; its entries are read right
    // afterwards.
    emit window->tableWindow()->OpenRecent1->aboutToShow();
    EXPECT_EQ(window->tableWindow()->OpenRecent1->actions().first()->statusTip(), QDir::toNativeSeparators(options.tableFile));

    // One that is missing is reported and changes nothing.
    quit(window);
    options.tableFile = settingsDir.filePath(QStringLiteral("missing.vra"));
    window = start(options);
    EXPECT_EQ(notifier.warnings.size(), 1);
    // With the named file missing, the start shows organ.vra, the table remembered from the run
    // before.
    EXPECT_EQ(window->tableWindow()->windowTitle(), "Generator Levels (organ.vra)");
}

}  // namespace
}  // namespace ws
