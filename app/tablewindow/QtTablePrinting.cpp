// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtTablePrinting.h"

#include <QPrintDialog>
#include <QPrinter>

#include "app/dialogs/QtDialogFocus.h"
#include "app/dialogs/QtPrintJob.h"
#include "table/TablePrinting.h"

namespace ws {
namespace {

// Prints the level table in two steps. PrintTable1Click lets the user set up a printer and choose
// pages; PrintTablePages then draws them in a callback handed to RunPrintJob. The callback returns
// the reason when it fails and an empty string when it has finished.
const QString kFailure = QStringLiteral("The table could not be printed: %1");

}  // namespace

void PrintTable1Click(QWidget* parent, const LevelCells& table, const QString& conditions, Notifier& notifier) {
    QPrinter printer(QPrinter::HighResolution);
    const DialogFocusReturn focusReturn(parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, 2);
    dialog.setFromTo(1, 2);
    if (dialog.exec() != QDialog::Accepted) return;
    // The page numbers count only when a range was entered; other choices print pages 1 to 2.
    const bool range = printer.printRange() == QPrinter::PageRange;
    PrintTablePages(printer, table, range ? printer.fromPage() : 1, range ? printer.toPage() : 2, conditions, notifier);
}

void PrintTablePages(QPrinter& printer, const LevelCells& table, int firstPage, int lastPage, const QString& conditions,
                     Notifier& notifier) {
    const std::vector<TablePrintPage> pages = TablePagesToPrint(firstPage, lastPage);
    // Taken once before the job, so both pages carry the same time.
    PrintDate printed = FormatPrintDate(QDateTime::currentDateTime());
    printed.conditions = conditions;
    RunPrintJob(printer, kTablePrintDocumentName, kFailure, notifier, [&](Canvas& canvas) -> QString {
        for (size_t i = 0; i < pages.size(); ++i) {
            // The printer already stands on a fresh page when the job begins; a new one before the
            // first would leave a blank sheet.
            if (i > 0 && !printer.newPage()) return QStringLiteral("the printer refused a new page.");
            const TablePrintPage& page = pages[i];
            PrintTablePage(canvas, printer.width(), printer.height(), table, page.firstRow, page.lastRow, page.title,
                           printed);
        }
        return {};
    });
}

}  // namespace ws
