// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file dialogs of the table window's file actions.
#include <QString>

#include "table/FileChooser.h"

namespace ws {

// The folder a file dialog opens in: that of tableFile (the table's current file), else
// lastFolder (where a dialog last chose a file), else UserFolder(); each only while it exists.
QString DialogFolder(const QString& tableFile, const QString& lastFolder);

// Both propose the name of currentFile, or "Vireo_Analyzer_data.vra" when it is empty.
FileDialogSetup OpenTableDialog(const QString& initialFolder, const QString& currentFile = QString());
FileDialogSetup SaveTableDialog(const QString& initialFolder, const QString& currentFile = QString());
FileDialogSetup GeneratorImportDialog(const QString& initialFolder);
FileDialogSetup ColumnImportDialog(const QString& initialFolder);
FileDialogSetup ScaledExportDialog(const QString& initialFolder);
// "Save Report...": the generator report as CSV or PDF.
FileDialogSetup ReportDialog(const QString& initialFolder);

}  // namespace ws
