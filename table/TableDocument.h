// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level table as a document: opening, saving and importing its files, the question before a
// command discards unsaved changes, and the tables and folder the program remembers. No widgets:
// the table window and the main window build the menus and forward here; the measuring session
// owns it.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "common/Notifier.h"
#include "table/FileChooser.h"
#include "table/FileOutcome.h"
#include "table/LevelTable.h"
#include "table/OpenAnywayQuestion.h"
#include "table/UnsavedChangesQuestion.h"

namespace ws {

// The file dialogs and questions the document asks through; each may be replaced (tests script
// them, the windows give Qt's dialogs over themselves).
struct TableDialogs {
    std::unique_ptr<FileChooser> chooser;
    std::unique_ptr<UnsavedChangesQuestion> unsavedChanges;
    std::unique_ptr<OpenAnywayQuestion> openAnyway;
};

class TableDocument : public QObject {
    Q_OBJECT
public:
    // table and notifier outlive the document.
    TableDocument(LevelTable& table, Notifier& notifier);
    ~TableDocument() override;

    LevelTable& table() { return table_; }
    const LevelTable& table() const { return table_; }
    Notifier& notifier() { return notifier_; }

    // Installs the dialogs that are not installed yet (a dialog given earlier stays); says which
    // of dialogs were taken, for dropDialogs when their window goes.
    struct Taken {
        bool chooser = false;
        bool unsavedChanges = false;
        bool openAnyway = false;
    };
    Taken useDialogs(TableDialogs dialogs);
    void dropDialogs(const Taken& taken);

    // Full path of the last table file opened or saved, or "(none)"; kept across runs.
    QString lastTableName() const { return table_.properties().lastTable; }
    QStringList recentTables() const { return table_.properties().recentTables; }
    // The remembered tables as the settings held them, at start-up: no step of the history.
    void setRemembered(const QString& lastTable, const QStringList& recentTables);
    void clearRecentTables();
    // The folder of the last file chosen in a dialog (LastFolderUsed).
    QString lastFolder() const { return lastFolder_; }
    void setLastFolder(const QString& folder) { lastFolder_ = folder; }

    // Reads a table file into the table as one step ("Open Table organ.vra") that also remembers
    // it as the last and newest recent table, and begins a new run; a failure is shown as a
    // warning and changes nothing. A file not shaped like a level table is opened only when the
    // user answers Open. The table then holds no unsaved changes. Asks about unsaved changes
    // first: for Open Recent and a table named on the command line.
    bool openTable(const QString& fileName);
    // Open Table: asks about unsaved changes, then for the file.
    void openTableFromDialog();
    // The last table, at start-up (no question, no step); a table that cannot be read is
    // forgotten, so that the next start does not try it again.
    void openLastTable();

    // Before a command discards unsaved changes: when there are any, asks Save / Discard / Cancel,
    // naming the command ("closing Wheelsight"); Save runs Save Table. True when the command may
    // go on.
    bool confirmDiscard(const QString& command);
    // Writes the table to its current file without a dialog; without one (an untitled table),
    // runs Save Table as. True when saved.
    bool saveTable();
    bool saveTableAs();

    // The whole-table commands that discard: each asks first and is one step of the history;
    // false when the user kept the unsaved changes (the command did nothing).
    bool clearLevels();
    bool resetToDefault();
    // tag 0 to 3: the 1955, 1961, 1972 and recapped cap sets.
    void importCapSet(int tag);
    // column: ColRef or ColLevel. False when the user kept the unsaved changes.
    bool importColumn(int column);
    void exportScaledLevels();
    // Asks for a .csv or .pdf file and writes the report there with write.
    void saveReport(const std::function<FileOutcome(const QString&)>& write);

signals:
    // LastFolderUsed, the last table or the recent tables changed: the settings keep them at once.
    void rememberedChanged();

private:
    bool report(const FileOutcome& outcome);
    bool readInto(const QString& fileName);
    bool writeTo(const QString& fileName);
    QString chooseFile(const FileDialogSetup& setup);
    QString dialogFolder() const;

    LevelTable& table_;
    Notifier& notifier_;
    TableDialogs dialogs_;
    QString lastFolder_;
};

}  // namespace ws
