// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QRegion>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

#include "tests/MenuChecks.h"
#include "tests/QtPrinters.h"
#include "tests/ScriptedQuestion.h"

#include "common/MenuMnemonics.h"
#include "common/Notifier.h"
#include "common/WindowPlacement.h"
#include "app/tablewindow/QtLevelCellDelegate.h"
#include "table/TableFiles.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

// Drives the generator table window through menu actions, keys, clicks and scripted dialogs, then
// checks the table, the caption, the recent and last tables and the files on disk. The fixture
// holds one measurement state, a table over it and a document over table and notifier;
// createWindow puts a new window and new scripted dialogs on that same document, so a second call
// keeps the table. Tests queue dialog answers before they trigger a command, since an empty
// chooser queue means Cancel, and read the recorded setups, questions and warnings afterwards.
// Painting and editor commits need the event loop, so grid tests show the window and process
// events first.
class RecordingNotifier : public Notifier {
public:
    // Warnings and errors share one list in the order they arrive, so expecting it empty rules out
    // both kinds, while an entry does not tell which kind it was.
    QStringList warnings;
    void showWarning(const QString& text) override { warnings.append(text); }
    void showError(const QString& text) override { warnings.append(text); }
};

// Answers the file dialogs from a script: each answer a full path, or empty text for Cancel.
class ScriptedChooser : public FileChooser {
public:
    // Used up from the front, one per dialog. A command that opens two dialogs needs two entries,
    // and an answer left unused goes to the next dialog unless the test assigns a new list.
    QStringList answers;
    std::vector<FileDialogSetup> setups;
    QString chooseFile(const FileDialogSetup& setup) override {
        // Recorded before the answer is looked up, so a cancelled dialog leaves its setup behind
        // too. Tests rely on this to inspect a dialog by cancelling it, and to prove that no
        // dialog opened.
        setups.push_back(setup);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// Each test runs with its own home folder (documents, settings) and a fresh table and window.
class TableWindowTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the folder stays on disk until the members that may
    // use files in it are gone.
    QTemporaryDir home;
    // Read while the fixture is constructed, which is before SetUp replaces HOME; TearDown puts
    // this value back so that later tests in the process do not inherit a deleted folder.
    QByteArray previousHome = qgetenv("HOME");
    // The table is built on this object and the document on the table and the notifier, so the
    // declaration order here is also the required construction order.
    MeasurementState state;
    LevelTable table{state};
    RecordingNotifier notifier;
    TableDocument document{table, notifier};
    // Borrowed pointers to the three scripts: createWindow moves the owning pointers into the
    // document. They are null until the first createWindow and point to new, empty scripts after
    // each further call.
    ScriptedChooser* chooser = nullptr;
    ScriptedQuestion* question = nullptr;
    ScriptedOpenAnyway* openAnyway = nullptr;
    std::unique_ptr<TForm13> window;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        // Settings go below the temporary home as well. QSettings applies a path only to objects
        // created after this call, so it has to come before a test makes a window.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
        table.resetToDefault();
        // Clearing the history after the reset also leaves the table unmodified. Without it the
        // caption would begin with an asterisk, and commands that discard changes would ask their
        // question.
        table.history().clear();  // as a start leaves it: nothing to save, nothing to undo
        // Assigned in place because the table works on this very object; it comes last so that
        // nothing the reset wrote into the state, such as a pending rescale, reaches the test.
        state = MeasurementState{};
    }
    void TearDown() override {
        // The window goes while the document, the table and the temporary HOME are still in place,
        // not later during member destruction.
        window.reset();
        qputenv("HOME", previousHome);
    }
    // Can be called several times in a test. Table, document and their contents carry over, but
    // answers queued earlier are gone with the old scripts, so a test queues answers after this
    // call and not before it.
    void createWindow() {
        auto script = std::make_unique<ScriptedChooser>();
        // The raw pointer has to be taken before the move below empties the unique_ptr.
        chooser = script.get();
        auto answers = std::make_unique<ScriptedQuestion>();
        question = answers.get();
        auto shape = std::make_unique<ScriptedOpenAnyway>();
        openAnyway = shape.get();
        // The old window is destroyed before the document's dialogs are dropped and replaced, so
        // no window is alive during the exchange.
        window.reset();
        document.dropDialogs({true, true, true});
        document.useDialogs({std::move(script), std::move(answers), std::move(shape)});
        // The place is handed over at construction, so a test sets it first and then creates the
        // window; changing it afterwards calls for another createWindow.
        window = std::make_unique<TForm13>(document, place);
    }
    // Where the next window is placed, as the settings would have it.
    WindowPlace place;
    void showWindow() {
        window->show();
        QCoreApplication::processEvents();
    }
    QString documentFile(const char* name) const { return QDir(home.filePath("docs")).filePath(QString::fromLatin1(name)); }
    // Writes a table file by borrowing the fixture's table: the Level of row 1 is changed, the
    // table saved, then the cell and the modified flag put back. That one level is what tells the
    // files of a test apart. The rest of the file is whatever the table holds at the time.
    QString saveTableFile(const char* name, const QString& levelOfRow1) {
        QDir(home.path()).mkpath("docs");
        const QString saved = table.cell(ColLevel, 1);
        const bool modified = table.isModified();
        table.setCell(ColLevel, 1, levelOfRow1);
        EXPECT_TRUE(SaveStringGrid(table, documentFile(name)).ok());
        table.setCell(ColLevel, 1, saved);
        // Has to follow the last setCell, since each change of a cell marks the table modified
        // again.
        table.setModified(modified);
        return documentFile(name);
    }
    // A tick of the acquisition that measures tonewheel: its Level written, the cursor moved to it.
    void measureTick(int tonewheel, const char* level) {
        const TableStep step(table, QStringLiteral("Measure tonewheel %1").arg(tonewheel), tonewheel);
        table.setCell(ColLevel, tonewheel, QString::fromLatin1(level));
        table.setCurrentRow(tonewheel);
        table.setCurrentColumn(ColLevel);
        QCoreApplication::processEvents();
    }
    // The hold after the user's last key or click in the grid runs out, without waiting for it.
    // The shown window, with "9" typed into the Level of tonewheel 20: its open editor (none when
    // the key opened none).
    QLineEdit* startTypingNineIntoRow20() {
        // Creates and shows a new window, so a test calls this instead of createWindow. The key
        // goes to the grid and not to an editor, because opening the editor on the first character
        // is part of what is tested.
        createWindow();
        showWindow();
        LevelGridView& grid = *window->StringGridLevels;
        table.selectCell(ColLevel, 20);
        QTest::sendKeyEvent(QTest::Click, &grid, Qt::Key_9, QStringLiteral("9"), {});
        // The cast of a null widget gives null, which is how a missing editor reaches the caller;
        // callers assert on it before they type.
        return qobject_cast<QLineEdit*>(grid.indexWidget(grid.currentIndex()));
    }
    void runOutUserInputHold() {
        // Found by its object name, so renaming the timer in the grid makes this lookup fail.
        auto* hold = window->StringGridLevels->findChild<QTimer*>(QStringLiteral("userInputHold"));
        ASSERT_NE(hold, nullptr);
        ASSERT_TRUE(hold->isActive()) << "no hold to run out";
        // Restarting with 0 ms lets the timer fire on the next pass of the event loop. That also
        // overwrites its interval, which is why the normal hold time is set again at the end;
        // otherwise later keys and clicks in the same test would hold the cursor for no time at
        // all.
        hold->start(0);
        QTRY_VERIFY_WITH_TIMEOUT(!hold->isActive(), 5000);
        EXPECT_FALSE(hold->isActive());
        hold->setInterval(LevelGridView::kUserInputHoldMs);
    }
    QColor pixelInCell(int column, int row) {
        LevelGridView& grid = *window->StringGridLevels;
        const QImage image = grid.grab().toImage();
        // visualRect is relative to the viewport, while the image shows the whole grid widget with
        // its frame, so the viewport's offset is added. The result indexes image pixels directly,
        // which fits a device pixel ratio of 1.
        const QRect cell = grid.visualRect(table.index(row, column)).translated(grid.viewport()->pos());
        // Sampled near the right edge at mid height, inside the cell and off its border line.
        return image.pixelColor(cell.right() - 3, cell.center().y());
    }
};

TEST_F(TableWindowTest, MenuItemsCarryTheirCaptionsShortcutsTagsAndHints) {
    createWindow();
    const struct {
        QAction* item;
        const char* caption;
        const char* shortcut;
        // Tags 0 to 3 choose the generator column to import, 4 and 5 the Reference or Level column
        // of a text import. The sentinel keeps "no tag" apart from the valid tag 0.
        int tag;  // -1: none
        const char* hint;
    } items[] = {
        {window->LoadTable1, "Open Table", "Ctrl+O", -1, "Open table from .VRA file (text-readable)"},
        {window->OpenRecent1->menuAction(), "Open Recent", "", -1, ""},
        {window->SaveTable1, "Save Table", "Ctrl+S", -1, "Save the table to the file it was opened from or last saved to"},
        {window->SaveTableas1, "Save Table as...", "Ctrl+Shift+S", -1, "Save complete table as .VRA file (text-readable)"},
        {window->ImportRefColumnText1, "Import Reference Column", "", 4,
         "Import a text file containing 91 level values to Reference column"},
        {window->ImportLevelsColumnText1, "Import Levels Column", "", 5,
         "Import a text file containing 91 level values to Level column"},
        {window->N1955ColumntoLevels1, "1955 Generator CapSet ", "", 0, ""},
        {window->N1961ColumntoLevels1, "1961 Generator CapSet ", "", 1, ""},
        {window->N1972ColumntoLevels1, "1972 Generator CapSet ", "", 2, ""},
        {window->RecappedCapSettoLevels1, "Recapped Generator CapSet ", "", 3, ""},
        {window->ExportScaledLevelsText1, "Export Scaled Levels Column...", "", -1,
         "Create a text File containing Scaled Levels column"},
        {window->SaveReport1, "Save Report...", "", -1,
         "Save the generator report of this run: levels, pitch, leakage and flags (CSV or PDF)"},
        {window->PrintTable1, "Print Table", "Ctrl+P", -1, ""},
        {window->CloseTaperEditor1, "Close Table", "Ctrl+Q", -1, "Close generator table window"},
        {window->Undo1, "Undo", "Ctrl+Z", -1, "Take back the last change of the table"},
        {window->Redo1, "Redo", "Ctrl+Shift+Z", -1, "Make the change taken back again"},
        {window->CopytoReference1, "Copy Levels to Reference", "Ctrl+R", -1,
         "Copy recorded and scaled levels to Reference column (can be undone)"},
        {window->ClearLevels1, "Clear Levels", "", -1, "Set Levels column to 0"},
        {window->ResetTable1, "Reset to Default", "Ctrl+N", -1, "Reset to factory defaults (reload)"},
    };
    // Hovering an item makes the window send its hint as status text; the spy collects these, so
    // the hints are tested along the path a user would see.
    QSignalSpy hints(window.get(), &TForm13::statusTextChanged);
    for (const auto& i : items) {
        EXPECT_EQ(WithoutMnemonics(i.item->text()), QString::fromLatin1(i.caption));
        EXPECT_EQ(i.item->shortcut(), QKeySequence(QString::fromLatin1(i.shortcut))) << i.caption;
        // An action without data would convert to 0 and look like the 1955 item, so validity is
        // checked before the number.
        EXPECT_EQ(i.item->data().isValid() ? i.item->data().toInt() : -1, i.tag) << i.caption;
        i.item->hover();
        // Guards takeLast, which must not be called on an empty list. Items with no hint have to
        // send an empty text too, or the hint of the item hovered before would stay on show.
        ASSERT_FALSE(hints.isEmpty());
        EXPECT_EQ(hints.takeLast().at(0).toString(), QString::fromLatin1(i.hint)) << i.caption;
    }

    // Captions in menu order, "-" for a separator.
    const auto layout = [](const QMenu& menu) {
        QStringList captions;
        for (const QAction* a : menu.actions())
            captions.append(a->isSeparator() ? QStringLiteral("-") : WithoutMnemonics(a->text()));
        ExpectEachItemHasItsOwnMnemonic(menu.actions());
        return captions;
    };
    const QList<QAction*> menus = window->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    ExpectEachItemHasItsOwnMnemonic(menus);
    // The layout check below lists this submenu by its caption alone, so the mnemonics of its
    // items are checked here.
    ExpectEachItemHasItsOwnMnemonic(window->ImportVireoGenerator1->actions());
    EXPECT_EQ(WithoutMnemonics(menus[0]->text()), "File");
    EXPECT_EQ(layout(*menus[0]->menu()),
              QStringList({"Open Table", "Open Recent", "Save Table", "Save Table as...", "-", "Import Reference Column", "Import Levels Column",
                           "Import Vireo Generator...", "-", "Export Scaled Levels Column...", "Save Report...", "Report Details...", "-", "Print Table", "-",
                           "Close Table"}));
    EXPECT_EQ(WithoutMnemonics(menus[1]->text()), "Edit");
    EXPECT_EQ(layout(*menus[1]->menu()), QStringList({"Undo", "Redo"}));
    EXPECT_EQ(WithoutMnemonics(menus[2]->text()), "Actions");
    EXPECT_EQ(layout(*menus[2]->menu()),
              QStringList({"Copy Levels to Reference", "Clear Levels", "-", "Reset to Default"}));

    // Closing the menu is imitated by its signal; the window has to answer with an empty text so
    // that the last hint does not linger.
    emit menus[0]->menu()->aboutToHide();
    EXPECT_EQ(hints.takeLast().at(0).toString(), "");
}

TEST_F(TableWindowTest, EveryFileActionOpensItsDialogInTheUserFolder) {
    createWindow();
    using Kind = FileDialogSetup::Kind;
    // The filter index counts from 1 along this list: 1 is *.vra, 2 is *.vrg, 3 is *.txt. The save
    // filter has no *.vrg entry, so there the text files are number 2, which is why import and
    // export of the same text format expect 3 and 2.
    const QString openFilter = "VRA Analyzer Table|*.vra|VRG Generator Table|*.vrg|Text Files (*.*)|*.txt|All Files (*.*)|*.*";
    const QString saveFilter = "VRA Analyzer Table|*.vra|Text Files (*.*)|*.txt|All Files (*.*)|*.*";
    const struct {
        QAction* item;
        Kind kind;
        const char* title;
        // A reference to one of the two filter strings above, which outlive the array.
        const QString& filter;
        int filterIndex;
        const char* extension;
        const char* proposedName;
    } dialogs[] = {
        {window->LoadTable1, Kind::Open, "Open Analyzer Table File (VRA):", openFilter, 1, "*.vra", "Vireo_Analyzer_data.vra"},
        {window->SaveTableas1, Kind::Save, "Save Analyzer Table File (VRA):", saveFilter, 1, "*.vra", "Vireo_Analyzer_data.vra"},
        {window->RecappedCapSettoLevels1, Kind::Open, "Open Vireo Generator Table File (VRG):", openFilter, 2, "*.vrg",
         "Vireo_GeneratorLevels.vrg"},
        {window->ImportRefColumnText1, Kind::Open, "Open Raw Levels Text File (TXT, CSV):", openFilter, 3, "*.txt",
         "tg_levels_textfile.txt"},
        {window->ExportScaledLevelsText1, Kind::Save, "Save Levels Text File (TXT, CSV):", saveFilter, 2, "*.txt",
         "tg_levels_textfile.txt"},
    };
    // Lies under the temporary home because SetUp redirected HOME. The test does not create it;
    // finding it after the loop shows that the program does.
    const QString userFolder = QDir(home.path()).filePath("Documents/Wheelsight");
    for (const auto& d : dialogs) {
        chooser->setups.clear();
        // No answer is queued, so the chooser returns empty text after recording the setup.
        d.item->trigger();  // cancelled
        ASSERT_EQ(chooser->setups.size(), 1u) << d.title;
        const FileDialogSetup& s = chooser->setups.front();
        EXPECT_EQ(s.kind, d.kind) << d.title;
        EXPECT_EQ(s.title, QString::fromLatin1(d.title));
        EXPECT_EQ(s.filter, d.filter) << d.title;
        EXPECT_EQ(s.filterIndex, d.filterIndex) << d.title;
        EXPECT_EQ(s.defaultExtension, QString::fromLatin1(d.extension)) << d.title;
        EXPECT_EQ(s.proposedName, QString::fromLatin1(d.proposedName)) << d.title;
        EXPECT_EQ(s.initialFolder, userFolder) << d.title;
    }
    EXPECT_TRUE(QDir(userFolder).exists());
    // Cancelled dialogs changed nothing.
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)");
    EXPECT_EQ(document.lastTableName(), "(none)");
    EXPECT_FALSE(state.RescalePending);
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

TEST_F(TableWindowTest, OpenAndSaveNameTheFileInTheCaptionOnlyWhenTheySucceed) {
    const QString stored = saveTableFile("stored.vra", "44.5");
    createWindow();

    chooser->answers = {stored};
    // The click handler is called directly here; other tests trigger the menu action and so cover
    // the connection to it as well.
    window->LoadTable1Click();
    EXPECT_EQ(table.cell(ColLevel, 1), "44.5");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (stored.vra)");
    EXPECT_EQ(document.lastTableName(), stored);

    const QString copy = documentFile("copy.vra");
    chooser->answers = {copy};
    window->SaveTableas1Click();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)");
    EXPECT_EQ(document.lastTableName(), copy);

    // A failed open or save is reported and keeps the caption and the last table name.
    const QString empty = documentFile("empty.vra");
    // Opening for writing creates a file of zero bytes, which exists but holds no table.
    QFile(empty).open(QIODevice::WriteOnly);
    // Three dialogs follow in this order: open the empty file, save to a path that treats the file
    // stored.vra as a folder and so cannot be created, and cancel an open. Only the first two are
    // failures, hence two warnings and not three.
    chooser->answers = {empty, stored + "/not/a/folder.vra", ""};
    window->LoadTable1Click();
    window->SaveTableas1Click();
    window->LoadTable1Click();
    EXPECT_EQ(notifier.warnings.size(), 2);
    EXPECT_EQ(table.cell(ColLevel, 1), "44.5");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)");
    EXPECT_EQ(document.lastTableName(), copy);
}

TEST_F(TableWindowTest, ImportAndExportItemsUseTheirTags) {
    QDir(home.path()).mkpath("docs");
    const QString generator = documentFile("gen.vrg");
    QFile file(generator);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first three fields are passed over and the tag counts from the fourth: tag 1 takes 13
    // and tag 3 takes 15. All four values differ, so a column off by one shows up.
    file.write("header\r\nTG, strip, note, 12.5, 13, 14, 15\r\n");
    file.close();
    QByteArray column = "Values\r\n";
    // Twice the row number, so row 91 gets 182. The doubled values cannot be confused with row
    // numbers, and a heading line counted as a value would shift the last row.
    for (int v = 1; v <= 91; ++v) column += QByteArray::number(v * 2) + "\r\n";
    const QString columnFile = documentFile("column.txt");
    QFile columnOut(columnFile);
    ASSERT_TRUE(columnOut.open(QIODevice::WriteOnly));
    columnOut.write(column);
    columnOut.close();
    createWindow();

    chooser->answers = {generator, generator, columnFile, columnFile};
    window->N1961ColumntoLevels1->trigger();
    EXPECT_EQ(table.cell(ColLevel, 1), "13");
    window->RecappedCapSettoLevels1->trigger();
    EXPECT_EQ(table.cell(ColLevel, 1), "15");
    window->ImportLevelsColumnText1->trigger();
    EXPECT_EQ(table.cell(ColLevel, 91), "182");
    // Importing into Level must leave the neighbouring Reference column alone; the next call then
    // fills that column from the same file.
    EXPECT_EQ(table.cell(ColRef, 91), "0");
    window->ImportColumnText1Click(ColRef);  // as the main window calls it
    EXPECT_EQ(table.cell(ColRef, 91), "182");

    // A decimal comma in a cell is written as a point. The export starts with the column's caption
    // and then gives one value a line from row 1, so this cell is the third value.
    table.setCell(ColScaled, 3, "3,5");
    const QString exported = documentFile("scaled.txt");
    chooser->answers = {exported};
    window->ExportScaledLevelsText1->trigger();
    QFile in(exported);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_TRUE(in.readAll().startsWith("Scaled\r\n0\r\n0\r\n3.5\r\n"));
    EXPECT_TRUE(notifier.warnings.isEmpty());
    // The imports changed the table, not the file the caption names.
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)*");
}

TEST_F(TableWindowTest, TheLastTableIsLoadedOnTheFirstShowOnly) {
    const QString stored = saveTableFile("last.vra", "21.5");
    createWindow();
    document.setRemembered(stored, {});
    // Called before the first show, as at a program start. The later show has no such call in
    // front of it, and the edited cell proves that showing alone does not load the file again.
    document.openLastTable();
    showWindow();
    EXPECT_EQ(table.cell(ColLevel, 1), "21.5");
    // The caption names the file on screen, so a plain Save knows where it writes.
    EXPECT_EQ(window->windowTitle(), "Generator Levels (last.vra)");

    // setCell stores any text, while the grid's editor refuses what is not a number. That makes a
    // word a handy marker that no file or import could have put there.
    table.setCell(ColLevel, 1, "typed");
    // Closing only hides the window; the object lives on, so the same window can be shown again.
    window->CloseTaperEditor1->trigger();
    EXPECT_FALSE(window->isVisible());
    showWindow();
    EXPECT_EQ(table.cell(ColLevel, 1), "typed");
    EXPECT_EQ(document.lastTableName(), stored);
}

TEST_F(TableWindowTest, AMissingLastTableBecomesNone) {
    createWindow();
    // No such file was ever written. A missing last table is dropped without a message, unlike one
    // that exists but is refused, which is reported.
    document.setRemembered(documentFile("deleted.vra"), {});
    document.openLastTable();
    showWindow();
    EXPECT_EQ(document.lastTableName(), "(none)");
    EXPECT_EQ(table.cell(ColLevel, 1), "0");
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

TEST_F(TableWindowTest, CopyToReferenceRunsTheMainWindowsHandlerWhenOneIsConnected) {
    createWindow();
    table.setCell(ColScaled, 2, "9.9");
    window->CopytoReference1->trigger();
    // With nothing connected to the request signal the window copies Scaled to Reference itself.
    EXPECT_EQ(table.cell(ColRef, 2), "9.9");

    table.setCell(ColScaled, 2, "7.7");
    // The spy is itself a connection, and that alone switches the window from copying to asking.
    // Reference therefore keeps 9.9 although Scaled now holds 7.7. A spy on this signal in another
    // test would turn off the built-in copy there too.
    QSignalSpy requested(window.get(), &TForm13::copyToReferenceRequested);
    window->CopytoReference1->trigger();
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(table.cell(ColRef, 2), "9.9");
}

TEST_F(TableWindowTest, WindowPositionAndHeightComeFromTheSettingsAndGoBack) {
    createWindow();
    // With no place given the window takes its default position and says that none was stored, so
    // a caller can tell the default from a stored place with the same numbers.
    EXPECT_EQ(window->pos(), QPoint(10, 10));
    EXPECT_FALSE(window->hasStoredPosition());
    EXPECT_EQ(window->width(), 736);
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)");

    // The order is top, left, height, whereas QPoint takes x first: top 120 and left 30 become
    // QPoint(30, 120).
    place = WindowPlace{120, 30, 300};
    createWindow();
    EXPECT_EQ(window->pos(), QPoint(30, 120));
    EXPECT_TRUE(window->hasStoredPosition());
    EXPECT_EQ(window->height(), 300);
    window->move(44, 55);
    window->resize(window->width(), 250);
    // Reads the window as it stands after the move and resize, not the values it was created with.
    const WindowPlace left = window->place();
    EXPECT_EQ(left.top, 55);
    EXPECT_EQ(left.left, 44);
    EXPECT_EQ(left.height, 250);

    // Values that would put the title bar above the screen and the bottom far below it.
    place = WindowPlace{-500, 44, 2147483647};
    createWindow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window->pos(), QPoint(44, screen.top()));
    EXPECT_EQ(window->height(), screen.height() - kTitleBarHeight);
}

// Left beside the main window at a screen's right edge, the window opens narrowed to the edge.
// Its grid opens from the first column, the current cell in view: before the window was shown,
// keeping that cell in view had scrolled the grid as far right as it goes.
TEST_F(TableWindowTest, ANarrowedWindowOpensItsGridFromTheFirstColumn) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect's right() is the last column inside the screen, so one is added to reach the edge. On
    // a screen from 0 to 1919 the left becomes 1480, leaving 440 of the usual 736 pixels.
    place = WindowPlace{screen.top(), screen.right() + 1 - 440, std::nullopt};
    createWindow();
    ASSERT_EQ(window->width(), 440);
    // Selected before the show on purpose: making a cell current in a grid that has no final size
    // yet is what used to scroll it.
    table.selectCell(ColLevel, 1);
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    EXPECT_EQ(grid.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.currentIndex()))) << "the current cell in view";
}

TEST_F(TableWindowTest, TheGridHasItsColumnWidthsAndRowHeight) {
    createWindow();
    const int widths[kTableColumns] = {40, 60, 60, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40, 40};
    for (int c = 0; c < kTableColumns; ++c) EXPECT_EQ(window->StringGridLevels->columnWidth(c), widths[c]) << c;
    // The header row, the first data row and the last of the table's 97 rows stand for the others.
    for (int r : {0, 1, 96}) EXPECT_EQ(window->StringGridLevels->rowHeight(r), 18) << r;
}

TEST_F(TableWindowTest, TheSelectedRowsFixedCellsStandOutAndTheHeaderStaysOnTop) {
    createWindow();
    showWindow();
    const QColor buttonFace = window->StringGridLevels->palette().color(QPalette::Button);
    // If the palette gave both shades the same colour, every comparison below would pass or fail
    // for the wrong reason, so the test stops here.
    ASSERT_NE(buttonFace, kInactiveCaption.toQColor());
    // The current cell lies outside the fixed columns, so the shading found in them comes from the
    // row being current and not from the cursor.
    table.selectCell(ColDistort, 8);
    QCoreApplication::processEvents();
    for (int c = ColTonewheel; c <= ColRef; ++c) {
        EXPECT_EQ(pixelInCell(c, 8), kInactiveCaption.toQColor()) << c;
        EXPECT_EQ(pixelInCell(c, 7), buttonFace) << c;
    }
    EXPECT_EQ(pixelInCell(ColFactory, 0), HeaderColors[ColFactory].toQColor());

    table.selectCell(ColLevel, 9);
    QCoreApplication::processEvents();
    // The row left behind has to lose its shading, which needs a repaint of the old row as well as
    // of the new one.
    EXPECT_EQ(pixelInCell(ColStrip, 8), buttonFace);
    EXPECT_EQ(pixelInCell(ColStrip, 9), kInactiveCaption.toQColor());

    // Far down the table the header row still covers the top of the grid, and the current row
    // lies below it.
    table.setCurrentRow(90);
    QCoreApplication::processEvents();
    LevelGridView& grid = *window->StringGridLevels;
    // The header is 18 pixels high, so a current row starting above that would be partly hidden
    // beneath it.
    EXPECT_GE(grid.visualRect(table.index(90, ColLevel)).top(), 18);
    const QImage image = grid.grab().toImage();
    const QRect factoryColumn = grid.visualRect(table.index(90, ColFactory)).translated(grid.viewport()->pos());
    // Only the horizontal position comes from the Factory cell of row 90; the vertical one is
    // fixed at 9, the middle of the 18 pixel header at the top of the viewport.
    EXPECT_EQ(image.pixelColor(factoryColumn.right() - 3, grid.viewport()->y() + 9), HeaderColors[ColFactory].toQColor());
}

// Collects what a widget is asked to repaint.
class PaintedRegion final : public QObject {
public:
    // Qt drops the filter when this object is destroyed, so it can be a local of a test that ends
    // before the window does.
    explicit PaintedRegion(QWidget* widget) { widget->installEventFilter(this); }
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Regions add up over several paint events, in the watched widget's own coordinates. A
        // test empties the region between steps so that one step's painting is not counted for the
        // next.
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        // Returning false lets the paint event go on to the widget; returning true would swallow
        // it.
        return false;
    }
};

// A measurement moves the current row and writes a few cells every tick: the grid repaints the
// rows whose shading changes and the cells written, not the whole grid.
TEST_F(TableWindowTest, TheGridRepaintsOnlyTheRowsAndCellsThatChange) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    table.selectCell(ColLevel, 8);
    // Handles the painting caused by the show and the selection before the watching starts; left
    // pending, it would be counted as part of the first step.
    QCoreApplication::processEvents();
    PaintedRegion painted(grid.viewport());
    const auto rowRect = [&](int row) {
        return QRect(0, grid.rowViewportPosition(row), grid.viewport()->width(), grid.rowHeight(row));
    };

    table.setCurrentRow(9);
    QCoreApplication::processEvents();
    // QRegion's contains is true as soon as region and rectangle overlap, so this shows only that
    // both rows were touched. The subtraction on the next line adds that nothing outside them was
    // painted.
    EXPECT_TRUE(painted.region.contains(rowRect(8)) && painted.region.contains(rowRect(9)));
    EXPECT_EQ(painted.region - rowRect(8) - rowRect(9), QRegion());

    painted.region = QRegion();
    table.setCell(ColScaled, 9, QStringLiteral("12.3"));
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.region, QRegion(grid.visualRect(table.index(9, ColScaled))));

    painted.region = QRegion();
    // Setting the same row and the same text again is what a steady measurement does at each tick,
    // and it must cost no repaint.
    table.setCurrentRow(9);
    table.setCell(ColScaled, 9, QStringLiteral("12.3"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.isEmpty()) << "nothing changed";
}

// Measured cells change every 60 ms: the first change shows at once, the next ones are held back
// and shown together when the hold is up, so the window is repainted a few times a second.
TEST_F(TableWindowTest, CellsChangingFasterThanAnyoneReadsAreRepaintedTogether) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    table.selectCell(ColLevel, 8);
    // Waits out a hold that showing the window or selecting the cell may have begun. Otherwise the
    // first change below could be held back instead of shown at once.
    QTest::qWait(2 * LevelGridView::kChangedCellRepaintMs);
    PaintedRegion painted(grid.viewport());
    const QRect level = grid.visualRect(table.index(9, ColLevel));
    const QRect scaled = grid.visualRect(table.index(9, ColScaled));

    // Painted at once, and from here the hold runs; the two changes that follow fall into it and
    // leave the region empty.
    table.setCell(ColLevel, 9, QStringLiteral("1.0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.region, QRegion(level)) << "the first change shows at once";

    painted.region = QRegion();
    table.setCell(ColLevel, 9, QStringLiteral("1.1"));
    table.setCell(ColScaled, 9, QStringLiteral("2.2"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(painted.region.isEmpty()) << "held back";
    QTRY_VERIFY_WITH_TIMEOUT(painted.region.contains(level) && painted.region.contains(scaled), 5000);
    // Both cells and nothing else: collecting the changes must not widen the repaint to the
    // rectangle around them or to the whole row.
    EXPECT_EQ(painted.region, QRegion(level) + QRegion(scaled));

    // Nothing held: the hold ends without a repaint, and the next change shows at once again.
    painted.region = QRegion();
    // The shared repaint starts a hold of its own. Three periods are enough for it to end with
    // nothing to show, after which the next change counts as a first one again.
    QTest::qWait(3 * LevelGridView::kChangedCellRepaintMs);
    EXPECT_TRUE(painted.region.isEmpty());
    table.setCell(ColLevel, 9, QStringLiteral("1.2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.region, QRegion(level));
}

TEST_F(TableWindowTest, UserKeysAndClicksReachEveryCellOfTheDataRows) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    const struct {
        int fromColumn, fromRow;
        Qt::Key key;
        int column, row;
    } moves[] = {
        {ColLevel, 4, Qt::Key_Left, ColRef, 4},
        {ColRef, 4, Qt::Key_Left, ColFactory, 4},
        {ColTonewheel, 4, Qt::Key_Left, ColTonewheel, 4},
        {ColFactory, 4, Qt::Key_Right, ColRef, 4},
        {ColRef, 4, Qt::Key_Right, ColLevel, 4},
        {ColLevel, 1, Qt::Key_Up, ColLevel, 1},
        {ColK7, 4, Qt::Key_Home, ColTonewheel, 4},
        {ColScaled, 4, Qt::Key_Down, ColScaled, 5},
        {ColScaled, 4, Qt::Key_Right, ColDistort, 4},
    };
    for (const auto& m : moves) {
        // Sets the start through the table, so each move is independent of where the one before
        // ended.
        table.selectCell(m.fromColumn, m.fromRow);
        QTest::keyClick(&grid, m.key);
        EXPECT_EQ(table.currentColumn(), m.column) << m.key << " from " << m.fromColumn;
        EXPECT_EQ(table.currentRow(), m.row) << m.key;
        // The selected tonewheel in the shared state has to follow the cursor, since the row
        // number is the tonewheel number.
        EXPECT_EQ(state.SelectedTonewheel, m.row) << m.key;
    }

    const auto clickCell = [&grid, this](int column, int row) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(table.index(row, column)).center());
    };
    table.selectCell(ColLevel, 3);
    clickCell(ColNote, 6);
    EXPECT_EQ(table.currentRow(), 6);
    EXPECT_EQ(table.currentColumn(), ColNote);
    EXPECT_EQ(state.SelectedTonewheel, 6);
    clickCell(ColK2, 7);
    EXPECT_EQ(table.currentRow(), 7);
    EXPECT_EQ(table.currentColumn(), ColK2);
    EXPECT_EQ(state.SelectedTonewheel, 7);
}

// Left from a measured Level, then typing: the Ref cell under the cursor refuses the text and
// says which commands change it; neither Ref nor the Level beside it changes, no editor opens.
// F2 and a double click on a fixed cell say the same.
TEST_F(TableWindowTest, TypingIntoAFixedCellChangesNothingAndSaysWhatChangesItsColumn) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    table.setCell(ColLevel, 8, QStringLiteral("21.4"));
    // Writing the level marked the table modified; clearing the history undoes that mark, so the
    // check below speaks only of the refused typing.
    table.history().clear();
    table.selectCell(ColLevel, 8);
    QCoreApplication::processEvents();
    // The cursor's colour is taken from an editable cell first and then compared with the fixed
    // one, so the test does not depend on a particular colour.
    const QColor cursor = pixelInCell(ColLevel, 8);
    QTest::keyClick(&grid, Qt::Key_Left);
    ASSERT_EQ(table.currentColumn(), ColRef);
    QCoreApplication::processEvents();
    EXPECT_EQ(pixelInCell(ColRef, 8), cursor) << "the cursor shows on the fixed cell as on any other";
    QTest::keyClicks(&grid, QStringLiteral("9.9"));
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr) << "no editor";
    EXPECT_EQ(table.cell(ColRef, 8), "0");
    EXPECT_EQ(table.cell(ColLevel, 8), "21.4");
    EXPECT_FALSE(table.isModified());
    ASSERT_FALSE(notifier.warnings.isEmpty());
    // How many messages three refused keys give is left open; what counts is that there is at
    // least one and that each has this text.
    for (const QString& warning : notifier.warnings)
        EXPECT_EQ(warning, "The Ref column is read-only: it changes by Copy Levels to Reference, by importing a "
                           "reference column, by Reset to Default or by opening a table.");

    notifier.warnings.clear();
    const QString factory = table.cell(ColFactory, 8);
    table.selectCell(ColFactory, 8);
    QTest::keyClick(&grid, Qt::Key_F2);
    const QPoint note = grid.visualRect(table.index(9, ColNote)).center();
    // Makes the Note cell current, as the first half of a real double click does. The exact list
    // below also shows that this single click gives no message: one comes from F2 and one from the
    // double click.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, note);  // a double click's first press
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, note);
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr) << "no editor";
    EXPECT_EQ(notifier.warnings,
              QStringList({"The Factory column is read-only: it changes by Reset to Default or by opening a table.",
                           "The Note column is read-only: it changes by Reset to Default or by opening a table."}));
    EXPECT_EQ(table.cell(ColFactory, 8), factory);
    EXPECT_FALSE(table.isModified());
}

TEST_F(TableWindowTest, TypedTextIsStoredAsTypedAndTheKeypadDecimalKeyEntersAPoint) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    struct Key {
        Qt::Key key;
        const char* text;
        Qt::KeyboardModifiers modifiers;
    };
    // The key carries a comma as its text and only the keypad modifier marks it. The same comma
    // without the modifier stays a comma, which makes "1,5" a refused entry in the third case.
    const Key keypadDecimal{Qt::Key_Comma, ",", Qt::KeypadModifier};  // a layout whose keypad gives ","
    const struct {
        int row;
        std::vector<Key> keys;
        const char* stored;
    } cases[] = {
        {2, {{Qt::Key_1, "1", {}}, {Qt::Key_2, "2", {}}, keypadDecimal, {Qt::Key_5, "5", Qt::KeypadModifier}}, "12.5"},
        {3, {keypadDecimal, {Qt::Key_7, "7", {}}}, ".7"},
        // Not a number: refused with a message, the cell keeps what it held.
        {4, {{Qt::Key_1, "1", {}}, {Qt::Key_Comma, ",", {}}, {Qt::Key_5, "5", {}}}, "0"},
        {5, {{Qt::Key_A, "a", {}}, {Qt::Key_Space, " ", {}}, {Qt::Key_B, "b", {}}}, "0"},
    };
    for (const auto& c : cases) {
        table.selectCell(ColLevel, c.row);
        state.RescalePending = false;
        for (const Key& k : c.keys) {
            // Looked up again for every key: the first one goes to the grid because no editor
            // exists yet, and the following ones to the editor it opened.
            QWidget* target = grid.indexWidget(grid.currentIndex());
            QTest::sendKeyEvent(QTest::Click, target ? target : &grid, k.key, QString::fromLatin1(k.text), k.modifiers);
        }
        QWidget* editor = grid.indexWidget(grid.currentIndex());
        ASSERT_NE(editor, nullptr) << c.stored;
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the editor commits after the key
        EXPECT_EQ(table.cell(ColLevel, c.row), QString::fromLatin1(c.stored));
        // The flag was cleared before the typing and is expected in the refused cases too, so it
        // tells that an entry was finished, not that the cell changed.
        EXPECT_TRUE(state.RescalePending) << c.stored;
    }
    ASSERT_EQ(notifier.warnings.size(), 2);
    EXPECT_EQ(notifier.warnings[0], "\"1,5\" is not a number. The Level of tonewheel 4 stays \"0\".");
    EXPECT_EQ(notifier.warnings[1], "\"a b\" is not a number. The Level of tonewheel 5 stays \"0\".");
}

// Typing into one row while another is measured: the editor and its text stay, the measurement
// goes into its own row, and once the typed value is committed the cursor follows the measuring.
TEST_F(TableWindowTest, ATickDuringAnOpenEditorKeepsTheEditorAndItsText) {
    QLineEdit* editor = startTypingNineIntoRow20();
    ASSERT_NE(editor, nullptr);
    // Two ticks, so the editor must survive more than the first. Each asks for the cursor in row
    // 46, yet the current row has to stay at 20, because moving it would close the editor.
    measureTick(46, "21.5");
    measureTick(46, "21.7");
    // Comparing the pointer proves it is the same editor and not a new one opened with the same
    // text.
    EXPECT_EQ(window->StringGridLevels->indexWidget(window->StringGridLevels->currentIndex()), editor);
    EXPECT_EQ(editor->text(), "9");
    EXPECT_EQ(table.currentRow(), 20);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.cell(ColLevel, 20), "9");
    EXPECT_EQ(table.cell(ColLevel, 46), "21.7");
    EXPECT_EQ(table.currentRow(), 20) << "Return is a key just typed: the cursor stays a moment";
    // Nothing ticks after this point, so reaching row 46 means that the grid remembered where the
    // held-back ticks wanted the cursor.
    runOutUserInputHold();
    EXPECT_EQ(table.currentRow(), 46) << "the cursor follows the measured row again";
}

// A click or key in the grid holds the cursor for a moment, as an open editor does: a tick right
// after it leaves the cursor where the user put it, and the next key types there. Once the hold
// has run out the cursor goes where the last tick put it and follows the measuring again.
TEST_F(TableWindowTest, ACellChosenJustNowStaysCurrentWhileMeasuringGoesOn) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    const struct {
        const char* input;
        std::function<void()> choose;
        int column, row;
    } inputs[] = {
        {"a click",
         [&] { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(table.index(30, ColDistort)).center()); },
         ColDistort, 30},
        {"a key", [&] { QTest::keyClick(&grid, Qt::Key_Down); }, ColLevel, 47},
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.input);
        // No hold is running here, neither at the start nor after the first round, so this tick
        // moves the cursor and gives both inputs the same starting point.
        measureTick(46, "21.5");
        in.choose();
        // Comes right after the input and is the tick that has to be held back.
        measureTick(46, "21.6");
        EXPECT_EQ(table.currentColumn(), in.column);
        EXPECT_EQ(table.currentRow(), in.row);
        EXPECT_EQ(state.SelectedTonewheel, in.row);
        QTest::sendKeyEvent(QTest::Click, &grid, Qt::Key_7, QStringLiteral("7"), {});
        QWidget* editor = grid.indexWidget(grid.currentIndex());
        ASSERT_NE(editor, nullptr);
        // The hold is now joined by an open editor; the tick's value must still reach row 46 while
        // the text goes to the chosen cell.
        measureTick(46, "21.7");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(table.cell(in.column, in.row), "7") << "typed where the user chose";
        EXPECT_EQ(table.cell(ColLevel, 46), "21.7");
        EXPECT_EQ(table.currentRow(), in.row);

        runOutUserInputHold();
        EXPECT_EQ(table.currentColumn(), ColLevel);
        EXPECT_EQ(table.currentRow(), 46) << "where the last tick put it";
        // A different row from the one remembered, which shows that the cursor follows new ticks
        // again and was not merely moved once.
        measureTick(50, "12.1");
        EXPECT_EQ(table.currentRow(), 50);
        EXPECT_EQ(state.SelectedTonewheel, 50);
    }
}

// The row being typed into is measured meanwhile: the editor keeps the typed text, and the commit
// writes it.
TEST_F(TableWindowTest, ATickOfTheRowBeingTypedIntoLeavesTheTypedText) {
    QLineEdit* editor = startTypingNineIntoRow20();
    ASSERT_NE(editor, nullptr);
    {
        const TableStep step(table, QStringLiteral("Measure tonewheel 20"), 20);
        table.setCell(ColLevel, 20, QStringLiteral("21.5"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text(), "9");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The typed value was committed after the tick, so it replaces the measured 21.5.
    EXPECT_EQ(table.cell(ColLevel, 20), "9");
}

TEST_F(TableWindowTest, ALineBreakPastedIntoACellIsCutOffAndTheSavedTableKeepsItsRows) {
    createWindow();
    showWindow();
    LevelGridView& grid = *window->StringGridLevels;
    table.selectCell(ColLevel, 40);
    // The break at the end stands for a cell copied from a spreadsheet. Stored in the table it
    // would end the row early in the saved file.
    QApplication::clipboard()->setText(QStringLiteral("12.5\r\n"));
    QTest::keyClick(&grid, Qt::Key_F2);
    QWidget* editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr);
    // Selects what the cell held so that the paste replaces it; otherwise the old text would stay
    // in front of the number.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(table.cell(ColLevel, 40), "12.5");

    // The same path twice, first for the save and then for the open that reads it back.
    chooser->answers = {documentFile("pasted.vra"), documentFile("pasted.vra")};
    QDir(home.path()).mkpath("docs");
    window->SaveTableas1Click();
    window->LoadTable1Click();
    // A stray break would give one row more than 97 and shift those below it, which the tonewheel
    // number in row 41 would show.
    EXPECT_EQ(table.rowCount(), 97);
    EXPECT_EQ(table.cell(ColLevel, 40), "12.5");
    EXPECT_EQ(table.cell(ColTonewheel, 41), "41");
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

TEST_F(TableWindowTest, TheCaptionCarriesAnAsteriskWhileChangesAreUnsaved) {
    const QString stored = saveTableFile("stored.vra", "44.5");
    createWindow();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)");
    table.setCell(ColLevel, 3, "typed");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)*");

    chooser->answers = {documentFile("copy.vra")};
    window->SaveTableas1Click();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)");
    table.setCell(ColLevel, 3, "typed again");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)*");
    // A failed save leaves the asterisk.
    chooser->answers = {stored + "/not/a/folder.vra"};
    window->SaveTableas1Click();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)*");

    chooser->answers = {stored};
    window->LoadTable1Click();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (stored.vra)");
    EXPECT_FALSE(table.isModified());

    // Undoing the Open Table gives back the earlier table, its file and its unsaved changes.
    window->Undo1->trigger();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (copy.vra)*");
    EXPECT_EQ(table.cell(ColLevel, 3), "typed again");
    window->Redo1->trigger();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (stored.vra)");
    EXPECT_EQ(table.cell(ColLevel, 1), "44.5");
}

TEST_F(TableWindowTest, EachCommandThatDiscardsUnsavedChangesAsksFirst) {
    const QString stored = saveTableFile("stored.vra", "44.5");
    QByteArray levels;
    for (int v = 1; v <= 91; ++v) levels += QByteArray::number(v) + "\r\n";
    QFile column(documentFile("column.txt"));
    ASSERT_TRUE(column.open(QIODevice::WriteOnly));
    column.write(levels);
    column.close();
    createWindow();
    using Answer = UnsavedChangesQuestion::Answer;
    const struct {
        QAction* item;
        const char* command;
        QString file;  // chosen in the command's own dialog
        // The 1955 import takes the fourth field of each line. In the saved table that is the
        // Factory column, which gives 68 for row 1 and not the stored level of 44.5.
        const char* levelAfter;  // the Level cell of row 1 after the command went on
    } commands[] = {
        {window->LoadTable1, "opening another table", stored, "44.5"},
        {window->ResetTable1, "resetting it to default", "", "0"},
        {window->ClearLevels1, "clearing its levels", "", "0"},
        {window->ImportLevelsColumnText1, "importing into it", column.fileName(), "1"},
        {window->N1955ColumntoLevels1, "importing into it", stored, "68"},
    };
    for (const auto& c : commands) {
        // Nothing unsaved: nothing asked.
        table.setModified(false);
        // The marker makes the command's effect visible, and the flag is cleared after it so that
        // the table counts as saved although its contents differ.
        table.setCell(ColLevel, 1, "typed");
        table.setModified(false);
        chooser->answers = {c.file};
        c.item->trigger();
        EXPECT_TRUE(question->asked.isEmpty()) << c.command;
        EXPECT_EQ(table.cell(ColLevel, 1), c.levelAfter) << c.command;

        // Cancel changes nothing and opens no dialog.
        table.setCell(ColLevel, 1, "typed");
        table.setCell(ColRef, 1, "ref");
        chooser->setups.clear();
        // Must stay unused while the command is cancelled; the Discard round further down then
        // takes this same answer, so none is queued there.
        chooser->answers = {c.file};
        question->answers = {Answer::Cancel};
        c.item->trigger();
        EXPECT_EQ(question->asked,
                  QStringList{QStringLiteral("The table holds changes that have not been saved. Save them before %1?")
                                  .arg(QString::fromLatin1(c.command))});
        question->asked.clear();
        EXPECT_EQ(table.cell(ColLevel, 1), "typed") << c.command;
        EXPECT_EQ(table.cell(ColRef, 1), "ref") << c.command;
        EXPECT_TRUE(chooser->setups.empty()) << c.command;
        EXPECT_TRUE(table.isModified()) << c.command;

        // Discard goes on.
        question->answers = {Answer::Discard};
        c.item->trigger();
        EXPECT_EQ(question->asked.size(), 1) << c.command;
        question->asked.clear();
        EXPECT_EQ(table.cell(ColLevel, 1), c.levelAfter) << c.command;
    }

    // Save with no file to save to saves through the save dialog and goes on; a cancelled save
    // dialog stops the command.
    table.setFileName(QString());
    table.setCell(ColLevel, 1, "kept");
    question->answers = {Answer::Save, Answer::Save};
    // The first Save meets a cancelled dialog, so the clearing stops and "kept" stays. The second
    // one writes saved.vra, and only then are the levels cleared to 0.
    chooser->answers = {"", documentFile("saved.vra")};
    window->ClearLevels1->trigger();
    EXPECT_EQ(table.cell(ColLevel, 1), "kept");
    window->ClearLevels1->trigger();
    EXPECT_EQ(table.cell(ColLevel, 1), "0");
    table.setCell(ColLevel, 1, "x");
    chooser->answers = {documentFile("saved.vra")};
    window->LoadTable1Click();
    // Reading "kept" shows that the file was written before the levels were cleared, and that the
    // later "x" did not reach it.
    EXPECT_EQ(table.cell(ColLevel, 1), "kept");
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

TEST_F(TableWindowTest, ALastTableThatIsRefusedAtTheFirstShowBecomesNone) {
    QDir(home.path()).mkpath("docs");
    QFile binary(documentFile("binary.vra"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end. The nine bytes are the quoted 1, three zeros, the comma and the line end.
    binary.write(QByteArray("\"1\"\0\0\0,\r\n", 9));
    binary.close();
    createWindow();
    document.setRemembered(binary.fileName(), {});
    document.openLastTable();
    showWindow();
    EXPECT_EQ(document.lastTableName(), "(none)");
    EXPECT_EQ(table.cell(ColLevel, 1), "0");
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].contains("is not a table or level file")) << notifier.warnings[0].toStdString();
}

TEST_F(TableWindowTest, AColumnImportThatPassedOverLinesSaysSoAfterwards) {
    // The first line has a unit after its number and so is no level. 91 good lines follow, so the
    // import still fills the column: row 1 gets 1 and not 12.5, and the passed-over line is
    // reported afterwards.
    QByteArray levels = "12.5 mV\r\n";
    for (int v = 1; v <= 91; ++v) levels += QByteArray::number(v) + "\r\n";
    QDir(home.path()).mkpath("docs");
    QFile column(documentFile("column.txt"));
    ASSERT_TRUE(column.open(QIODevice::WriteOnly));
    column.write(levels);
    column.close();
    createWindow();
    chooser->answers = {column.fileName()};
    window->ImportColumnText1Click(ColLevel);
    EXPECT_EQ(table.cell(ColLevel, 1), "1");
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith("Lines passed over in")) << notifier.warnings[0].toStdString();
}

TEST_F(TableWindowTest, SaveTableWritesTheCurrentFileWithoutADialogAndClearsTheAsterisk) {
    const QString stored = saveTableFile("stored.vra", "44.5");
    createWindow();
    chooser->answers = {stored};
    window->LoadTable1Click();
    table.setCell(ColLevel, 2, "12.5");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (stored.vra)*");

    chooser->setups.clear();
    window->SaveTable1->trigger();
    EXPECT_TRUE(chooser->setups.empty()) << "no dialog";
    EXPECT_EQ(window->windowTitle(), "Generator Levels (stored.vra)");
    MeasurementState scratchState;
    // A second table with its own state reads the file back, so the check looks at what is on disk
    // without touching the table under test.
    LevelTable scratch(scratchState);
    ASSERT_TRUE(LoadStringGrid(scratch, stored).ok());
    EXPECT_EQ(scratch.cell(ColLevel, 2), "12.5");

    // The unsaved-changes question's Save saves there too, before the command goes on.
    table.setCell(ColLevel, 3, "3.5");
    question->answers = {UnsavedChangesQuestion::Answer::Save};
    // Save goes first and Clear second: the file holds 3.5 while the table shows 0. In the other
    // order the cleared levels would be written.
    window->ClearLevels1->trigger();
    EXPECT_TRUE(chooser->setups.empty()) << "no dialog";
    ASSERT_TRUE(LoadStringGrid(scratch, stored).ok());
    EXPECT_EQ(scratch.cell(ColLevel, 3), "3.5");
    EXPECT_EQ(table.cell(ColLevel, 3), "0");

    // A table that came from no file is saved through the dialog.
    table.setFileName(QString());
    window->SaveTable1->trigger();
    ASSERT_EQ(chooser->setups.size(), 1u);
    EXPECT_EQ(chooser->setups[0].title, "Save Analyzer Table File (VRA):");
    EXPECT_TRUE(table.isModified()) << "the dialog was cancelled";
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

TEST_F(TableWindowTest, DialogsOpenInTheCurrentTablesFolderElseTheLastOneUsedAndProposeItsName) {
    const QString stored = saveTableFile("stored.vra", "44.5");
    const QString elsewhere = QDir(home.path()).filePath("elsewhere");
    QDir().mkpath(elsewhere);
    QByteArray levels;
    for (int v = 1; v <= 91; ++v) levels += QByteArray::number(v) + "\r\n";
    QFile column(QDir(elsewhere).filePath("column.txt"));
    ASSERT_TRUE(column.open(QIODevice::WriteOnly));
    column.write(levels);
    column.close();
    createWindow();

    // Triggers the item and returns its one dialog setup by value, as the next call clears the
    // list. With no answer queued the dialog is cancelled, so asking about a dialog does not
    // change the table.
    const auto dialogOf = [this](QAction* item) {
        chooser->setups.clear();
        item->trigger();
        EXPECT_EQ(chooser->setups.size(), 1u) << item->text().toStdString();
        return chooser->setups.empty() ? FileDialogSetup{} : chooser->setups.front();
    };
    chooser->answers = {column.fileName()};
    // Nothing has been chosen yet, so the dialog starts in the user folder; the file picked here
    // makes "elsewhere" the folder for the dialogs that follow.
    EXPECT_EQ(dialogOf(window->ImportLevelsColumnText1).initialFolder, QDir(home.path()).filePath("Documents/Wheelsight"));
    // The import left unsaved changes. Without this the open commands below would raise the
    // unsaved-changes question before their dialogs.
    table.setModified(false);
    // No table file yet: the folder of the file chosen last, also in the next run.
    EXPECT_EQ(dialogOf(window->ExportScaledLevelsText1).initialFolder, elsewhere);
    createWindow();
    EXPECT_EQ(dialogOf(window->LoadTable1).initialFolder, elsewhere);
    EXPECT_EQ(dialogOf(window->LoadTable1).proposedName, "Vireo_Analyzer_data.vra");

    chooser->answers = {stored};
    window->LoadTable1Click();
    const QString docs = QFileInfo(stored).absolutePath();
    for (QAction* item : {window->LoadTable1, window->SaveTableas1, window->ExportScaledLevelsText1}) {
        const FileDialogSetup setup = dialogOf(item);
        EXPECT_EQ(setup.initialFolder, docs) << item->text().toStdString();
        // Opening and saving a table propose its own name, while the text export keeps its fixed
        // name, so that it does not offer to replace the table file.
        EXPECT_EQ(setup.proposedName, item == window->ExportScaledLevelsText1 ? "tg_levels_textfile.txt" : "stored.vra");
    }
}

TEST_F(TableWindowTest, OpenRecentListsTheLastEightTablesNewestFirstAndDisablesMissingOnes) {
    QStringList files;
    for (int n = 0; n < 10; ++n)
        files.append(saveTableFile(QStringLiteral("t%1.vra").arg(n).toLatin1().constData(), QString::number(n)));
    createWindow();
    for (const QString& file : files) {
        chooser->answers = {file};
        window->LoadTable1Click();
    }
    const auto shown = [this] {
        // The entries are built when the menu is about to show, so the signal has to be sent
        // before they are read.
        emit window->OpenRecent1->aboutToShow();
        QStringList captions;
        for (const QAction* a : window->OpenRecent1->actions())
            captions.append(a->isSeparator() ? QStringLiteral("-") : (a->isEnabled() ? "" : "(off) ") + a->text());
        return captions;
    };
    EXPECT_EQ(shown(), QStringList({"&1 t9.vra", "&2 t8.vra", "&3 t7.vra", "&4 t6.vra", "&5 t5.vra", "&6 t4.vra",
                                    "&7 t3.vra", "&8 t2.vra", "-", "&Clear Menu"}));
    ExpectEachItemHasItsOwnMnemonic(window->OpenRecent1->actions());
    EXPECT_EQ(window->OpenRecent1->actions()[1]->statusTip(), QDir::toNativeSeparators(files[8]));

    // Saving moves a table up; a file that is gone stays listed, disabled.
    chooser->answers = {files[3]};
    window->SaveTableas1Click();
    QFile::remove(files[5]);
    createWindow();
    EXPECT_EQ(shown(), QStringList({"&1 t3.vra", "&2 t9.vra", "&3 t8.vra", "&4 t7.vra", "&5 t6.vra", "(off) &6 t5.vra",
                                    "&7 t4.vra", "&8 t2.vra", "-", "&Clear Menu"}));

    // The third entry is t8. Its level of 8 shows that the entry opens the file it names, counted
    // after t3 moved up, and opening it brings it to the front in turn.
    window->OpenRecent1->actions()[2]->trigger();
    EXPECT_EQ(table.cell(ColLevel, 1), "8");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (t8.vra)");
    EXPECT_EQ(document.lastTableName(), files[8]);
    EXPECT_EQ(shown().first(), "&1 t8.vra");

    window->OpenRecent1->actions().last()->trigger();
    EXPECT_EQ(shown(), QStringList({"-", "(off) &Clear Menu"}));
    // The cleared list has to stay empty for a new window too, and Clear Menu stays visible but
    // disabled with nothing to clear.
    createWindow();
    EXPECT_EQ(shown(), QStringList({"-", "(off) &Clear Menu"}));
}

TEST_F(TableWindowTest, AFileNotShapedLikeATableIsOpenedOnlyWhenTheUserSaysSo) {
    QDir(home.path()).mkpath("docs");
    const auto writeDoc = [this](const char* name, const QByteArray& bytes) {
        QFile file(documentFile(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray report = "tonewheel,note,valid ticks,level mV,scaled mV,vs factory dB\r\n";
    // With its heading and closing line the report has more than 92 lines, so it is its first line
    // and not its length that gives it away.
    for (int t = 1; t <= 91; ++t) report += QByteArray::number(t) + ",C1,12,68,68,+0.0\r\n";
    report += "# tonewheels measured: 91 of 91\r\n";
    QFile saved(saveTableFile("full.vra", "1"));
    EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray full = saved.readAll();
    const QList<QByteArray> lines = full.split('\n');  // each line keeps its CR
    // Rejoins a run of lines with the line feeds that split removed. rows(1, 96) is the table
    // without its header, rows(0, 91) the header and 90 tonewheels, and rows(0, 92) the header and
    // all 91, the shortest table taken without a question.
    const auto rows = [&lines](qsizetype from, qsizetype count) { return lines.mid(from, count).join('\n') + '\n'; };
    const QByteArray noHeader = rows(1, 96);
    const QByteArray ninetyOneRows = rows(0, 91);
    const QString longLine(200, QLatin1Char('x'));
    const struct {
        const char* what;
        QString file;
        // The question shows at most 60 characters of the line and then an ellipsis. The report's
        // heading has 59 and appears whole; the table's header is cut after "Di, and the 200
        // letters after the sixtieth.
        QString firstLine;
    } refused[] = {
        {"a report", writeDoc("report.csv", report), "tonewheel,note,valid ticks,level mV,scaled mV,vs factory dB"},
        {"no header row", writeDoc("noheader.vra", noHeader), QString::fromLatin1(lines[1].chopped(1))},
        {"91 rows", writeDoc("short.vra", ninetyOneRows), R"("TG #","Strip #","Note","Factory","Ref","Level","Scaled","Di)" + QString(QChar(0x2026))},
        {"a line break", writeDoc("break.vra", "\n"), ""},
        {"a long line", writeDoc("long.txt", longLine.toLatin1()), QString(60, QLatin1Char('x')) + QChar(0x2026)},
    };
    createWindow();
    table.setCell(ColLevel, 1, "typed");
    // The marker is in place, but the table counts as saved, so the unsaved-changes question does
    // not come in front of the one tested here.
    table.setModified(false);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        openAnyway->asked.clear();
        openAnyway->answer = false;
        chooser->answers = {r.file};
        window->LoadTable1Click();
        EXPECT_EQ(openAnyway->asked,
                  QStringList{QStringLiteral("This file does not look like a Wheelsight table (its first line is \"%1\"). Open it anyway?")
                                  .arg(r.firstLine)});
        EXPECT_EQ(table.rowCount(), 97);
        EXPECT_EQ(table.cell(ColLevel, 1), "typed");
        EXPECT_FALSE(table.isModified());
        EXPECT_EQ(window->windowTitle(), "Generator Levels (default)");
        EXPECT_EQ(document.lastTableName(), "(none)");
        emit window->OpenRecent1->aboutToShow();
        // An empty list still shows two actions, the separator and Clear Menu.
        EXPECT_EQ(window->OpenRecent1->actions().size(), 2) << "not among the recent tables";
    }
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();

    openAnyway->answer = true;
    chooser->answers = {refused[0].file};
    window->LoadTable1Click();
    // The file's own heading replaces the header row, as a file opened anyway is taken over line
    // by line.
    EXPECT_EQ(table.cell(ColTonewheel, 0), "tonewheel");
    EXPECT_EQ(window->windowTitle(), "Generator Levels (report.csv)");

    // A table of the designed shape, or one of 92 rows, is opened without a question.
    openAnyway->asked.clear();
    // The answer is still yes from before, so only the empty list of questions proves that neither
    // file was doubted.
    chooser->answers = {documentFile("full.vra"), writeDoc("ninetytwo.vra", rows(0, 92))};
    window->LoadTable1Click();
    EXPECT_EQ(table.rowCount(), 97);
    window->LoadTable1Click();
    EXPECT_EQ(table.rowCount(), 92);
    EXPECT_TRUE(openAnyway->asked.isEmpty());
}

// Reset to Default gives a table that comes from no file: a plain save must ask where it goes,
// never write the defaults over the file the table was opened from.
TEST_F(TableWindowTest, AfterResetToDefaultSaveTableAsksForANameAndLeavesTheOpenedFileAlone) {
    const QString organ = saveTableFile("organ.vra", "21.5");
    QFile file(organ);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Closed so that the same object can be opened again after the save attempt to compare the
    // bytes.
    file.close();
    createWindow();
    chooser->answers = {organ};
    window->LoadTable1Click();
    ASSERT_EQ(window->windowTitle(), "Generator Levels (organ.vra)");

    // The reset cuts the link to organ.vra and counts as an unsaved change, hence the default
    // caption with an asterisk.
    window->ResetTable1Click();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (default)*");
    chooser->setups.clear();
    chooser->answers.clear();  // the dialog is cancelled
    window->SaveTable1Click();
    ASSERT_EQ(chooser->setups.size(), 1u) << "Save Table ran Save Table as";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_TRUE(table.isModified());

    // Undone, the reset gives the file back, and a plain save writes it again.
    table.undo();
    EXPECT_EQ(window->windowTitle(), "Generator Levels (organ.vra)");
}

// The next start opens the last table, and Open Recent lists the tables opened: an Open Table
// that was undone must leave neither behind.
TEST_F(TableWindowTest, UndoingOpenTableForgetsItAsTheLastAndARecentTable) {
    const QString first = saveTableFile("first.vra", "1");
    const QString second = saveTableFile("second.vra", "2");
    createWindow();
    chooser->answers = {first};
    window->LoadTable1Click();
    chooser->answers = {second};
    window->LoadTable1Click();
    ASSERT_EQ(document.lastTableName(), second);
    // Newest first. Undo has to take away only the second file and put the first back as the last
    // table; redo has to restore both lists exactly.
    ASSERT_EQ(document.recentTables(), QStringList({second, first}));
    table.undo();
    EXPECT_EQ(document.lastTableName(), first);
    EXPECT_EQ(document.recentTables(), QStringList({first}));
    table.redo();
    EXPECT_EQ(document.lastTableName(), second);
    EXPECT_EQ(document.recentTables(), QStringList({second, first}));
}

// The report's details travel with the table: saved beside it, read back with it, and an edit
// of them is unsaved work that undo takes back.
TEST_F(TableWindowTest, ReportDetailsAreSavedBesideTheTableAndComeBackWithIt) {
    createWindow();
    // Some fields are left empty on purpose, so that the comparison after loading also shows that
    // the gaps are kept and later fields do not move up.
    const ReportDetails details{"Hammond", "C3", "", "Parish", "", "K. Smith", "17 Dec 2026"};
    table.setReportDetails(details);
    EXPECT_TRUE(table.isModified());
    EXPECT_EQ(table.history().undoText(), "Edit Report Details");
    QDir(home.path()).mkpath("docs");
    chooser->answers = {documentFile("organ.vra")};
    window->SaveTableas1Click();
    // The details go to a file with the table's base name and the extension .details, written by
    // the same save command without a dialog of its own.
    ASSERT_TRUE(QFile::exists(documentFile("organ.details")));

    window->ResetTable1Click();
    EXPECT_TRUE(table.reportDetails().isEmpty()) << "a table of no file has no details";
    // The reset counts as a change, so the flag is cleared to let the open go ahead without a
    // question.
    table.setModified(false);
    chooser->answers = {documentFile("organ.vra")};
    window->LoadTable1Click();
    EXPECT_EQ(table.reportDetails(), details);
    // Takes back the open and returns to the reset table, whose details were empty; the details
    // are thus part of the same step as the cells.
    table.undo();
    EXPECT_TRUE(table.reportDetails().isEmpty());
}

}  // namespace
}  // namespace ws
