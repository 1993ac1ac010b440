// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Generator Levels" window: the level grid, its menu and its file actions.
#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "common/ProgramSettings.h"
#include "table/FileOutcome.h"
#include "app/tablewindow/QtLevelGridView.h"
#include "table/TableDocument.h"

class QAction;
class QLabel;
class QMenu;

namespace ws {

class TForm13 : public QMainWindow {
    Q_OBJECT
public:
    // document is owned by the measuring session and outlives this window; the dialogs it lacks
    // become Qt's file dialogs and message boxes over this window. place: where the settings
    // last left this window.
    explicit TForm13(TableDocument& document, const WindowPlace& place = {}, QWidget* parent = nullptr);
    ~TForm13() override;

    // Whether the settings held a position for this window; without one it stands where it was
    // designed until placed.
    bool hasStoredPosition() const { return hasStoredPosition_; }
    // Where the window is now, as the settings keep it.
    WindowPlace place() const;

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
    QAction* ReportDetails1 = nullptr;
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
    // Edits the organ's details that the report's header names; a change is a step of the history.
    void ReportDetails1Click();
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

private:
    void buildMenu();
    QAction* addItem(QMenu& menu, const char* caption, const QKeySequence& shortcut, const char* hint);
    // The item's hint goes to the main window's status line while the item is highlighted.
    void showHintOf(QAction* item);
    void fillRecentMenu();
    // The caption, with an asterisk while the table holds unsaved changes.
    void updateCaption();
    void placeAt(const WindowPlace& place);

    TableDocument& document_;
    LevelTable& table_;
    // The dialogs over this window that the document took; they go with the window.
    TableDocument::Taken ownDialogs_;
    bool hasStoredPosition_ = false;
};

}  // namespace ws
