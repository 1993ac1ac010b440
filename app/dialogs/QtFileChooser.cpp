// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/QtFileChooser.h"

#include <QDir>
#include <QFileDialog>

#include "app/dialogs/QtDialogFocus.h"

namespace ws {
namespace {

// "Description|pattern|..." becomes Qt's "Description (pattern)" entries; the dialog hides the
// bracketed patterns, so the user sees the descriptions as written.
QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs, so a last one without a pattern is dropped: "Tables|*.txt|All"
    // gives the single entry "Tables (*.txt)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.append(QStringLiteral("%1 (%2)").arg(parts[i], parts[i + 1]));
    return entries;
}

}  // namespace

QString QtFileChooser::chooseFile(const FileDialogSetup& setup) {
    // Made before the dialog and so destroyed after it: the focus goes back once the dialog is
    // gone.
    const DialogFocusReturn focusReturn(parent_);
    QFileDialog dialog(parent_, setup.title, setup.initialFolder);
    const bool open = setup.kind == FileDialogSetup::Kind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = nameFilters(setup.filter);
    dialog.setNameFilters(filters);
    // filterIndex counts from 1, so 2 selects filters[1]; 0 or a number past the end leaves the
    // dialog's own choice.
    if (setup.filterIndex >= 1 && setup.filterIndex <= filters.size()) dialog.selectNameFilter(filters[setup.filterIndex - 1]);
    QString extension = setup.defaultExtension;
    // Qt wants the bare suffix: "*.txt" becomes "txt".
    dialog.setDefaultSuffix(extension.remove(QStringLiteral("*.")));
    // filePath joins the name to the folder but returns an absolute name unchanged.
    dialog.selectFile(QDir(setup.initialFolder).filePath(setup.proposedName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

}  // namespace ws
