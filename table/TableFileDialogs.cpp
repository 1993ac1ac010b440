// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableFileDialogs.h"

#include <QDir>
#include <QFileInfo>

#include "table/UserFolder.h"

namespace ws {
namespace {

// Prepares the settings a file chooser is asked with; no dialog is shown and no file is read or
// written here. Each public function that returns a FileDialogSetup gets it from dialog(), which
// picks one of the two filter lists by kind. The filter index counts from 1 into that list, so the
// order of the entries and the indexes passed below must change together. DialogFolder picks a
// starting folder and looks at the disk only to see whether a folder exists.
const QString kOpenFilter = QStringLiteral(
    "VRA Analyzer Table|*.vra|VRG Generator Table|*.vrg|Text Files (*.*)|*.txt|All Files (*.*)|*.*");
// Without the generator entry, text files stand second here but third in the open list.
const QString kSaveFilter = QStringLiteral("VRA Analyzer Table|*.vra|Text Files (*.*)|*.txt|All Files (*.*)|*.*");
const QString kTableName = QStringLiteral("Vireo_Analyzer_data.vra");
const QString kColumnName = QStringLiteral("tg_levels_textfile.txt");

FileDialogSetup dialog(FileDialogSetup::Kind kind, const char* title, int filterIndex, const char* extension,
                       const QString& proposedName, const QString& initialFolder) {
    FileDialogSetup setup;
    setup.kind = kind;
    setup.title = QString::fromLatin1(title);
    setup.filter = kind == FileDialogSetup::Kind::Open ? kOpenFilter : kSaveFilter;
    setup.filterIndex = filterIndex;
    setup.defaultExtension = QString::fromLatin1(extension);
    setup.proposedName = proposedName;
    setup.initialFolder = initialFolder;
    return setup;
}

// The name goes without its folder, which travels separately as initialFolder: "/organs/organ.vra"
// gives "organ.vra".
QString tableName(const QString& currentFile) {
    return currentFile.isEmpty() ? kTableName : QFileInfo(currentFile).fileName();
}

}  // namespace

QString DialogFolder(const QString& tableFile, const QString& lastFolder) {
    if (!tableFile.isEmpty()) {
        const QFileInfo table(tableFile);
        // Only the folder has to exist: a table file since deleted or renamed still leads to its
        // folder.
        if (table.absoluteDir().exists()) return table.absolutePath();
    }
    // isDir() also turns down a path that now names a plain file.
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir()) return QFileInfo(lastFolder).absoluteFilePath();
    return UserFolder();
}

FileDialogSetup OpenTableDialog(const QString& initialFolder, const QString& currentFile) {
    return dialog(FileDialogSetup::Kind::Open, "Open Analyzer Table File (VRA):", 1, "*.vra", tableName(currentFile),
                  initialFolder);
}

FileDialogSetup SaveTableDialog(const QString& initialFolder, const QString& currentFile) {
    return dialog(FileDialogSetup::Kind::Save, "Save Analyzer Table File (VRA):", 1, "*.vra", tableName(currentFile),
                  initialFolder);
}

FileDialogSetup GeneratorImportDialog(const QString& initialFolder) {
    return dialog(FileDialogSetup::Kind::Open, "Open Vireo Generator Table File (VRG):", 2, "*.vrg",
                  QStringLiteral("Vireo_GeneratorLevels.vrg"), initialFolder);
}

FileDialogSetup ColumnImportDialog(const QString& initialFolder) {
    return dialog(FileDialogSetup::Kind::Open, "Open Raw Levels Text File (TXT, CSV):", 3, "*.txt", kColumnName,
                  initialFolder);
}

FileDialogSetup ScaledExportDialog(const QString& initialFolder) {
    return dialog(FileDialogSetup::Kind::Save, "Save Levels Text File (TXT, CSV):", 2, "*.txt", kColumnName,
                  initialFolder);
}

FileDialogSetup ReportDialog(const QString& initialFolder) {
    // dialog() fills in the table filters for a Save, so the report's own list must replace them
    // afterwards; index 1 then means CSV.
    FileDialogSetup setup = dialog(FileDialogSetup::Kind::Save, "Save Generator Report (CSV, PDF):", 1, "*.csv",
                                   QStringLiteral("Wheelsight_report.csv"), initialFolder);
    setup.filter = QStringLiteral("CSV Report|*.csv|PDF Report|*.pdf");
    return setup;
}

}  // namespace ws
