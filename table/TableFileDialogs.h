#pragma once
// The five file dialogs of the table window's file actions.
#include <QString>

#include "table/FileChooser.h"

namespace ws {

FileDialogSetup OpenTableDialog(const QString& initialFolder);
FileDialogSetup SaveTableDialog(const QString& initialFolder);
FileDialogSetup GeneratorImportDialog(const QString& initialFolder);
FileDialogSetup ColumnImportDialog(const QString& initialFolder);
FileDialogSetup ScaledExportDialog(const QString& initialFolder);

}  // namespace ws
