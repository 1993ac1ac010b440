// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/QtPrinters.h"

#include "app/dialogs/QtFileChooser.h"

namespace ws {
namespace {

// Checks that the chooser turns a setup into a matching modal file dialog and returns the path
// picked in it. Since chooseFile blocks while the dialog is open, the answer is queued beforehand;
// the event loop then runs it, which copies the dialog's state into a record and closes the
// dialog. Only after that does the test compare the record with the setup.
struct DialogSeen {
    QString title;
    QStringList filters;
    QString selectedFilter;
    QString suffix;
    QString folder;
    QStringList selected;
    QFileDialog::AcceptMode acceptMode{};
    QFileDialog::FileMode fileMode{};
    bool confirmsOverwrite = false;
    QStringList patterns;  // of the files listed
};

// Answers the next modal file dialog: records how it was set up, then picks `answer` (empty:
// Cancel).
void answerNextDialog(DialogSeen& seen, const QString& answer) {
    // The timer fires once an event loop runs, so this has to be called before chooseFile. The
    // record is captured by reference and must outlive the dialog.
    QTimer::singleShot(0, [&seen, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Positional, in the member order of DialogSeen, and read before the answer changes the
        // selection.
        seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(), dialog->defaultSuffix(),
                dialog->directory().absolutePath(), dialog->selectedFiles(), dialog->acceptMode(), dialog->fileMode(), !dialog->testOption(QFileDialog::DontConfirmOverwrite),
                dialog->findChild<QFileSystemModel*>()->nameFilters()};
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(answer);
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // still reaches the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

TEST(QtFileChooserTest, SetsUpTheDialogAsAskedAndReturnsTheChoice) {
    QTemporaryDir folder;
    QtFileChooser chooser(nullptr);
    FileDialogSetup setup;
    setup.kind = FileDialogSetup::Kind::Save;
    setup.title = "Save Levels Text File (TXT, CSV):";
    setup.filter = "VRA Analyzer Table|*.vra|Text Files (*.*)|*.txt|All Files (*.*)|*.*";
    // Counted from 1: of the three label and pattern pairs, 2 picks "Text Files (*.*)" with *.txt.
    setup.filterIndex = 2;
    setup.defaultExtension = "*.txt";
    setup.proposedName = "tg_levels_textfile.txt";
    setup.initialFolder = folder.path();

    DialogSeen seen;
    answerNextDialog(seen, folder.filePath("chosen.txt"));
    EXPECT_EQ(chooser.chooseFile(setup), folder.filePath("chosen.txt"));
    EXPECT_EQ(seen.title, setup.title);
    EXPECT_EQ(seen.filters,
              QStringList({"VRA Analyzer Table (*.vra)", "Text Files (*.*) (*.txt)", "All Files (*.*) (*.*)"}));
    EXPECT_EQ(seen.selectedFilter, "Text Files (*.*)");  // as the user reads it
    // The label itself says (*.*), so this proves that the listing follows the pattern after the
    // bar.
    EXPECT_EQ(seen.patterns, QStringList{"*.txt"});
    EXPECT_EQ(seen.suffix, "txt");
    EXPECT_EQ(seen.folder, folder.path());
    EXPECT_EQ(seen.selected, QStringList{folder.filePath("tg_levels_textfile.txt")});
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
    EXPECT_TRUE(seen.confirmsOverwrite);

    setup.kind = FileDialogSetup::Kind::Open;
    answerNextDialog(seen, QString());
    EXPECT_EQ(chooser.chooseFile(setup), QString());
    EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
}

}  // namespace
}  // namespace ws
