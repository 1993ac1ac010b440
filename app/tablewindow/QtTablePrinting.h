// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing the level table through the platform's print dialog and printer (or a PDF file).
#include <QString>

#include "common/Notifier.h"
#include "measurement/LevelCells.h"

class QPrinter;
class QWidget;

namespace ws {

// The table window's "Print Table": asks for the printer and the pages (1 to 2, a range may be
// entered) and prints them; a cancelled dialog prints nothing. conditions: the line printed under
// the date (FormatConditionsLine), none when empty. Failures reach notifier.
void PrintTable1Click(QWidget* parent, const LevelCells& table, const QString& conditions, Notifier& notifier);

// Prints the pages that firstPage to lastPage choose on a printer already set up (by the dialog,
// or for a PDF file). The document is ended also when printing fails; failures reach notifier.
void PrintTablePages(QPrinter& printer, const LevelCells& table, int firstPage, int lastPage, const QString& conditions,
                     Notifier& notifier);

}  // namespace ws
