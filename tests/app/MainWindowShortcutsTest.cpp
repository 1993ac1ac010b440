// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/QtPrinters.h"
#include "tests/app/AppTestSupport.h"

#include "app/widgets/RockerSwitch.h"
#include "app/tablewindow/Vireo_Analyzer_table.h"

namespace ws {
namespace {

class MainWindowShortcutsTest : public ::testing::Test, public MainWindowFixture {
protected:
    // Makes window the active one, as a click on it does.
    static void activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
    }
    // Presses Ctrl+P in window and answers the print dialog it opens, printing to a PDF file; the
    // pages printed. The dialog takes the activation with it.
    int printedPages(QWidget* window, const QString& pdfName) {
        const QString pdf = settingsDir.filePath(pdfName);
        WhenPrintDialogOpens([&](QPrintDialog& dialog) { AcceptToPdf(dialog, pdf); });
        QTest::keyClick(window, Qt::Key_P, Qt::ControlModifier);
        return PdfPageCount(pdf);
    }
    // The menu that a key opened, closed again; null when none opened.
    static QMenu* openedMenu() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu != nullptr) menu->close();
        return menu;
    }
};

TEST_F(MainWindowShortcutsTest, EachWindowsShortcutsRunItsOwnCommands) {
    auto window = start();
    window->TimerRefresh.stop();  // no tick takes the requests away meanwhile
    TForm13* table = window->tableWindow();

    activate(table);
    EXPECT_EQ(printedPages(table, QStringLiteral("table.pdf")), 2) << "Ctrl+P prints the table";
    activate(table);
    // The table's Reset to Default leaves graph editing as it is; the main window's ends it.
    window->AbRockerSwitchEdit->setChecked(true);
    window->state().RescalePending = false;
    QTest::keyClick(table, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(window->state().RescalePending);
    EXPECT_TRUE(window->AbRockerSwitchEdit->isChecked());
    window->table().setCell(ColScaled, 5, QStringLiteral("7"));
    QTest::keyClick(table, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(window->table().cell(ColRef, 5), "7");
    QTest::keyClick(table, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(table->isVisible()) << "Ctrl+Q closes the table window";
    EXPECT_TRUE(window->isVisible());

    activate(window.get());
    EXPECT_EQ(printedPages(window.get(), QStringLiteral("graph.pdf")), 1) << "Ctrl+P prints the graph";
    activate(window.get());
    QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join('\n').toStdString();
}

// Alt with a menu's letter, and F10, open that window's own menus.
TEST_F(MainWindowShortcutsTest, MenusOpenFromTheKeyboardInEachWindow) {
    auto window = start();
    TForm13* table = window->tableWindow();
    const auto menuOf = [](QMainWindow* w, int index) { return w->menuBar()->actions().at(index)->menu(); };
    struct Case {
        QMainWindow* window;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QMenu* opens;
    } const cases[] = {
        {window.get(), Qt::Key_F10, Qt::NoModifier, menuOf(window.get(), 0)},
        {window.get(), Qt::Key_F, Qt::AltModifier, menuOf(window.get(), 0)},
        {window.get(), Qt::Key_E, Qt::AltModifier, menuOf(window.get(), 1)},
        {window.get(), Qt::Key_I, Qt::AltModifier, window->SelectInputDevice1},
        {table, Qt::Key_F10, Qt::NoModifier, menuOf(table, 0)},
        {table, Qt::Key_F, Qt::AltModifier, menuOf(table, 0)},
        {table, Qt::Key_E, Qt::AltModifier, menuOf(table, 1)},
        {table, Qt::Key_A, Qt::AltModifier, menuOf(table, 2)},
        {table, Qt::Key_I, Qt::AltModifier, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window->windowTitle().toStdString() + " " + QKeySequence(c.key | c.modifiers).toString().toStdString());
        activate(c.window);
        QTest::keyClick(c.window, c.key, c.modifiers);
        QTest::qWait(50);
        QMenu* opened = openedMenu();
        EXPECT_EQ(opened, c.opens) << (opened ? opened->title().toStdString() : "none") << " in "
                                   << (opened ? opened->parentWidget()->window()->windowTitle().toStdString() : "");
    }
}

}  // namespace
}  // namespace ws
