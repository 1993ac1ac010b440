// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableDocument.h"

#include <QFileInfo>

#include "table/LevelColumnFiles.h"
#include "table/RecentTables.h"
#include "table/TableFileDialogs.h"
#include "table/TableFiles.h"

namespace ws {
namespace {

// The same text as the default of TableProperties::lastTable. It is compared as a value to tell
// that no table is remembered, so the two must stay equal.
const QString kNoTable = QStringLiteral("(none)");

}  // namespace

TableDocument::TableDocument(LevelTable& table, Notifier& notifier) : table_(table), notifier_(notifier) {
    connect(&table_, &LevelTable::cellRefused, this, [this](const QString& text) { notifier_.showWarning(text); });
}

TableDocument::~TableDocument() = default;

// Fills only the places that are still empty; a dialog already in use stays and the offered one is
// not taken. The result marks which were accepted, and the caller hands it to dropDialogs to
// remove those and no others.
TableDocument::Taken TableDocument::useDialogs(TableDialogs dialogs) {
    Taken taken;
    const auto use = [](auto& mine, auto& given) {
        if (mine || !given) return false;
        mine = std::move(given);
        return true;
    };
    taken.chooser = use(dialogs_.chooser, dialogs.chooser);
    taken.unsavedChanges = use(dialogs_.unsavedChanges, dialogs.unsavedChanges);
    taken.openAnyway = use(dialogs_.openAnyway, dialogs.openAnyway);
    return taken;
}

void TableDocument::dropDialogs(const Taken& taken) {
    if (taken.chooser) dialogs_.chooser.reset();
    if (taken.unsavedChanges) dialogs_.unsavedChanges.reset();
    if (taken.openAnyway) dialogs_.openAnyway.reset();
}

// Sets the remembered tables without emitting rememberedChanged, unlike clearRecentTables. An
// empty last table becomes "(none)", so the comparisons elsewhere need to know one form only.
void TableDocument::setRemembered(const QString& lastTable, const QStringList& recentTables) {
    TableProperties properties = table_.properties();
    properties.lastTable = lastTable.isEmpty() ? kNoTable : lastTable;
    properties.recentTables = recentTables;
    table_.setProperties(properties);
}

void TableDocument::clearRecentTables() {
    TableProperties properties = table_.properties();
    properties.recentTables.clear();
    table_.setProperties(properties);
    emit rememberedChanged();
}

// A notice can come with a success and is shown as well, but the result follows the outcome alone.
bool TableDocument::report(const FileOutcome& outcome) {
    if (!outcome.ok()) notifier_.showWarning(outcome.warning);
    if (!outcome.notice.isEmpty()) notifier_.showWarning(outcome.notice);
    return outcome.ok();
}

// Reads the file and checks it before the table is touched, so a refusal at either point leaves
// rows, name and remembered tables as they were. Unsaved changes are not asked about here: that is
// up to the caller.
bool TableDocument::readInto(const QString& fileName) {
    TableFileRows read = ReadTableFile(fileName);
    if (!report(read.outcome)) return false;
    // Rows that do not look like a level table need the user's consent; with no dialog to ask, the
    // file is refused.
    if (!LooksLikeLevelTable(read.rows) &&
        (!dialogs_.openAnyway || !dialogs_.openAnyway->openAnyway(NotATableQuestionText(read.firstLine))))
        return false;
    // The rows, the file name and the remembered tables are one step: undone, the earlier table
    // is named and remembered again.
    // Its report details, when a file of them lies beside it; a table without one has none.
    ReportDetails details;
    const QString detailsFile = ReportDetailsPath(fileName);
    // A details file that cannot be read brings a warning, but the table still opens, with empty
    // details.
    if (QFileInfo::exists(detailsFile)) report(ReadReportDetails(detailsFile, details));
    // The step object has to live until setProperties below has run, or the rows and the
    // properties would not fall into the same step.
    const TableStep step(table_, QStringLiteral("Open Table %1").arg(QFileInfo(fileName).fileName()));
    PutTableRows(table_, std::move(read.rows), fileName);
    // Fetched after the rows are put in, so that writing the properties back keeps whatever that
    // call set in them.
    TableProperties properties = table_.properties();
    properties.details = details;
    properties.lastTable = fileName;
    properties.recentTables = WithRecentTable(properties.recentTables, fileName);
    table_.setProperties(properties);
    return true;
}

bool TableDocument::openTable(const QString& fileName) {
    // The question comes first: a cancelled one means the file is not even read.
    if (!confirmDiscard(QStringLiteral("opening another table")) || !readInto(fileName)) return false;
    table_.setModified(false);
    emit rememberedChanged();
    return true;
}

void TableDocument::openTableFromDialog() {
    // Unsaved work is settled before the file dialog appears. Cancelling that dialog gives an
    // empty name and ends the command with nothing read.
    if (!confirmDiscard(QStringLiteral("opening another table"))) return;
    const QString fileName = chooseFile(OpenTableDialog(dialogFolder(), table_.fileName()));
    if (fileName.isEmpty() || !readInto(fileName)) return;
    table_.setModified(false);
    emit rememberedChanged();
}

// Asks nothing about unsaved changes and does not emit rememberedChanged. If the remembered table
// is gone, is not a file or is refused, "(none)" takes its place; the recent tables stay listed.
void TableDocument::openLastTable() {
    const QString last = lastTableName();
    if (last != kNoTable && QFileInfo(last).isFile() && readInto(last)) {
        table_.setModified(false);
        return;
    }
    TableProperties properties = table_.properties();
    properties.lastTable = kNoTable;
    table_.setProperties(properties);
}

// Returns true when the command may go on: nothing was unsaved, the changes were saved, or the
// user gave them up. Commands that replace or overwrite table content call this before they do
// anything else.
bool TableDocument::confirmDiscard(const QString& command) {
    // A stroke still open is unsaved work too, and a command ends it.
    table_.endStroke();
    if (!table_.isModified()) return true;
    const QString text = QStringLiteral("The table holds changes that have not been saved. Save them before %1?");
    // With no dialog in place the answer is Cancel, so unsaved changes are never dropped without
    // being asked about.
    switch (dialogs_.unsavedChanges ? dialogs_.unsavedChanges->ask(text.arg(command))
                                    : UnsavedChangesQuestion::Answer::Cancel) {
    case UnsavedChangesQuestion::Answer::Save:
        // The command goes on only if the save succeeded: a failed write or a cancelled file
        // dialog stops it, and the table stays as it is.
        return saveTable();
    case UnsavedChangesQuestion::Answer::Discard:
        return true;
    case UnsavedChangesQuestion::Answer::Cancel:
        break;
    }
    return false;
}

bool TableDocument::writeTo(const QString& fileName) {
    // What is saved is what the table shows: a stroke under way ends here, as its own step.
    table_.endStroke();
    // A failed save returns here, before the modified mark, the name and the remembered tables
    // change, so the table still counts as unsaved.
    if (!report(SaveStringGrid(table_, fileName))) return false;
    // The details go beside it; an empty set writes no file, unless one is there to bring up to date.
    const QString detailsFile = ReportDetailsPath(fileName);
    if (!table_.reportDetails().isEmpty() || QFileInfo::exists(detailsFile))
        report(WriteReportDetails(detailsFile, table_.reportDetails()));
    table_.setModified(false);
    table_.renameDocument(fileName);
    // Fetched after renameDocument: a copy taken earlier would still hold the old file name, and
    // setProperties would put it back.
    TableProperties properties = table_.properties();
    properties.lastTable = fileName;
    properties.recentTables = WithRecentTable(properties.recentTables, fileName);
    table_.setProperties(properties);
    emit rememberedChanged();
    return true;
}

// A table without a name goes through the file dialog. The result is true only when the table was
// written, which confirmDiscard depends on.
bool TableDocument::saveTable() {
    const QString fileName = table_.fileName();
    return fileName.isEmpty() ? saveTableAs() : writeTo(fileName);
}

bool TableDocument::saveTableAs() {
    const QString fileName = chooseFile(SaveTableDialog(dialogFolder(), table_.fileName()));
    return !fileName.isEmpty() && writeTo(fileName);
}

bool TableDocument::clearLevels() {
    if (!confirmDiscard(QStringLiteral("clearing its levels"))) return false;
    table_.clearLevels();
    return true;
}

bool TableDocument::resetToDefault() {
    if (!confirmDiscard(QStringLiteral("resetting it to default"))) return false;
    table_.resetToDefault();
    return true;
}

void TableDocument::importCapSet(int tag) {
    if (!confirmDiscard(QStringLiteral("importing into it"))) return;
    const QString fileName = chooseFile(GeneratorImportDialog(dialogFolder()));
    // The tag counts from the first cap set column: tag 0 is kFirstCapSetField itself, tag 2 the
    // column two further on.
    if (!fileName.isEmpty()) report(ImportGeneratorColumn(table_, tag + kFirstCapSetField, fileName));
}

// False means the user stopped at the question about unsaved changes. True says only that the
// command went ahead, also when no file was chosen or the import was refused with a warning.
bool TableDocument::importColumn(int column) {
    if (!confirmDiscard(QStringLiteral("importing into it"))) return false;
    const QString fileName = chooseFile(ColumnImportDialog(dialogFolder()));
    if (!fileName.isEmpty()) report(ImportLevelColumn(table_, column, fileName));
    return true;
}

// Exporting leaves the table's content alone, so there is no question about unsaved changes.
void TableDocument::exportScaledLevels() {
    const QString fileName = chooseFile(ScaledExportDialog(dialogFolder()));
    if (!fileName.isEmpty()) report(ExportScaledLevels(table_, fileName));
}

// The caller supplies the writing; this adds the choice of file and the warning on failure. write
// is not called when the dialog is cancelled.
void TableDocument::saveReport(const std::function<FileOutcome(const QString&)>& write) {
    const QString fileName = chooseFile(ReportDialog(dialogFolder()));
    if (!fileName.isEmpty()) report(write(fileName));
}

QString TableDocument::chooseFile(const FileDialogSetup& setup) {
    // Without a chooser the result is empty, which callers treat like a cancelled dialog.
    const QString fileName = dialogs_.chooser ? dialogs_.chooser->chooseFile(setup) : QString();
    if (!fileName.isEmpty()) {
        // The folder is remembered as soon as a file is chosen, so the next dialog can start there
        // even if reading or writing that file then fails.
        lastFolder_ = QFileInfo(fileName).absolutePath();
        emit rememberedChanged();
    }
    return fileName;
}

QString TableDocument::dialogFolder() const {
    // An untitled table (after Reset) is saved beside the table last worked on.
    const QString last = lastTableName() != kNoTable ? lastTableName() : QString();
    return DialogFolder(table_.fileName().isEmpty() ? last : table_.fileName(), lastFolder_);
}

}  // namespace ws
