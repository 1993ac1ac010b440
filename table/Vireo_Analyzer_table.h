// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Generator Levels" window: the level grid, its menu and its file actions.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "common/Notifier.h"
#include "table/FileChooser.h"
#include "table/FileOutcome.h"
#include "table/LevelTable.h"
#include "table/OpenAnywayQuestion.h"
#include "table/QtLevelGridView.h"
#include "table/UnsavedChangesQuestion.h"

class QAction;
class QLabel;
class QMenu;

namespace ws {

class TForm13 : public QMainWindow {
    Q_OBJECT
public:
    // table and notifier are owned by the main window and outlive this window. chooser gives the
    // file names of the file actions, question the answer about unsaved changes, openAnyway the
    // answer about a file that does not look like a table; null means Qt's file dialogs and
    // message boxes over this window. Reads TableFormTop, TableFormLeft, TableFormHeight,
    // RecentTables and LastFolderUsed from the settings.
    TForm13(LevelTable& table, Notifier& notifier, std::unique_ptr<FileChooser> chooser = nullptr,
            std::unique_ptr<UnsavedChangesQuestion> question = nullptr,
            std::unique_ptr<OpenAnywayQuestion> openAnyway = nullptr, QWidget* parent = nullptr);
    // Writes TableFormTop, TableFormLeft and TableFormHeight to the settings.
    ~TForm13() override;

    // Full path of the last table file opened or saved, or "(none)". The main window keeps it
    // across runs; set it before the window is first shown, which loads that file.
    QString lastTableName() const { return lastTableName_; }
    void setLastTableName(const QString& fileName) { lastTableName_ = fileName; }

    // Whether the settings held a position for this window; without one it stands where it was
    // designed until placed.
    bool hasStoredPosition() const { return hasStoredPosition_; }

    // Reads a table file into the table as one step of its history ("Open Table organ.vra"),
    // which names the file in the caption; a failure is shown as a warning and changes nothing.
    // A file not shaped like a level table is opened only when the user answers Open. Leaves
    // lastTableName() alone. True when the file was read; the table then holds no unsaved
    // changes.
    bool LoadStringGrid(const QString& fileName);

    // Opens fileName as Open Table does once its dialog chose the file: asks about unsaved
    // changes first, and remembers the file as the last and a recent table. For "Open Recent" and
    // a table named on the command line.
    bool openTable(const QString& fileName);

    // Before a command discards unsaved changes of the table: when there are any, asks Save /
    // Discard / Cancel, naming the command ("closing Wheelsight"); Save runs Save Table.
    // True when the command may go on: nothing was unsaved, the table was saved, or the user
    // chose Discard. False when the user chose Cancel or the save did not happen.
    bool confirmDiscard(const QString& command);

    LevelGridView* const StringGridLevels;
    // The status line: how many tonewheels this run has measured and which are missing.
    QLabel* LabelMeasured = nullptr;

    // Set by the main window, which holds what they need. PrintConditions: the line printed under
    // the date (none when unset). WriteReport: writes the generator report to a .csv or .pdf file
    // ("Save Report..." does nothing when unset).
    std::function<QString()> PrintConditions;
    std::function<FileOutcome(const QString& fileName)> WriteReport;

    // Shows text, MeasuredStatusText of this run's record, in the status line.
    void ShowMeasuredStatus(const QString& text);

    // Menu items, named after their captions. Tags (QAction::data): the column imports 4 and 5,
    // the cap sets 0 to 3.
    QAction* LoadTable1 = nullptr;
    // "Open Recent": the tables of RecentTables, newest first, those whose file is gone disabled,
    // then "Clear Menu".
    QMenu* OpenRecent1 = nullptr;
    QAction* SaveTable1 = nullptr;
    QAction* SaveTableas1 = nullptr;
    QAction* ImportRefColumnText1 = nullptr;
    QAction* ImportLevelsColumnText1 = nullptr;
    QMenu* ImportVireoGenerator1 = nullptr;
    QAction* N1955ColumntoLevels1 = nullptr;
    QAction* N1961ColumntoLevels1 = nullptr;
    QAction* N1972ColumntoLevels1 = nullptr;
    QAction* RecappedCapSettoLevels1 = nullptr;
    QAction* ExportScaledLevelsText1 = nullptr;
    QAction* SaveReport1 = nullptr;
    QAction* PrintTable1 = nullptr;
    QAction* CloseTaperEditor1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* CopytoReference1 = nullptr;
    QAction* ClearLevels1 = nullptr;
    QAction* ResetTable1 = nullptr;

public slots:
    void LoadTable1Click();
    // Writes the table to its current file without a dialog; without one, runs Save Table as.
    void SaveTable1Click();
    void SaveTableas1Click();
    // tag 0 to 3: the 1955, 1961, 1972 and recapped cap sets (generator field tag + 3).
    void ImportCapSettoLevels1Click(int tag);
    // tag = target column: 4 the Ref column, 5 the Level column.
    // The three commands the main window runs too return false when the user kept unsaved
    // changes (Cancel); the command then did nothing.
    bool ImportColumnText1Click(int tag);
    void ExportScaledLevelsText1Click();
    // Asks for a .csv or .pdf file and writes the generator report there through WriteReport.
    void SaveReport1Click();
    // Prints the table on two pages through the print dialog.
    void PrintTable1Click();
    void CloseTaperEditor1Click();
    // Runs the main window's Copy Levels to Reference when connected to
    // copyToReferenceRequested, else the table's own.
    void CopytoReference1Click();
    bool ClearLevels1Click();
    bool ResetTable1Click();

signals:
    // The hint of the menu item under the pointer; empty when there is none.
    void statusTextChanged(const QString& text);
    // "Copy Levels to Reference" was chosen; the main window's handler also switches EDIT off.
    void copyToReferenceRequested();
    // Clear Levels or Reset to Default emptied the Level column: the measurements of a new run begin.
    void levelsCleared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    QAction* addItem(QMenu& menu, const char* caption, const QKeySequence& shortcut, const char* hint);
    // The item's hint goes to the main window's status line while the item is highlighted.
    void showHintOf(QAction* item);
    void FormShow();
    bool report(const FileOutcome& outcome);
    bool saveTable();
    bool saveTableAs();
    // The table was read from or written to fileName: the caption names it, and it becomes the
    // last table and the newest recent one.
    void rememberTable(const QString& fileName);
    // Shows the dialog; remembers the folder of the file chosen as the last folder used.
    QString chooseFile(const FileDialogSetup& setup);
    // The folder of the current table, else the last folder used, else the user folder.
    QString dialogFolder() const;
    void fillRecentMenu();
    // The caption, with an asterisk while the table holds unsaved changes.
    void updateCaption();
    void readWindowSettings();
    void writeWindowSettings() const;

    LevelTable& table_;
    Notifier& notifier_;
    std::unique_ptr<FileChooser> chooser_;
    std::unique_ptr<UnsavedChangesQuestion> question_;
    std::unique_ptr<OpenAnywayQuestion> openAnyway_;
    QString lastTableName_;
    QStringList recentTables_;
    QString lastFolder_;
    bool shownBefore_ = false;
    bool hasStoredPosition_ = false;
};

}  // namespace ws
