#pragma once
// The file dialogs of the table window's file actions.
#include <QString>

#include "table/FileChooser.h"

namespace ws {

FileDialogSetup OpenTableDialog(const QString& initialFolder);
FileDialogSetup SaveTableDialog(const QString& initialFolder);
FileDialogSetup GeneratorImportDialog(const QString& initialFolder);
FileDialogSetup ColumnImportDialog(const QString& initialFolder);
FileDialogSetup ScaledExportDialog(const QString& initialFolder);
// "Save Report...": the generator report as CSV or PDF.
FileDialogSetup ReportDialog(const QString& initialFolder);

}  // namespace ws
