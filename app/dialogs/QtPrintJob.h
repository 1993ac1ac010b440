// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One print job on a printer already set up (by a print dialog, or for a PDF file), shared by
// the table and the graph printouts.
#include <QString>
#include <functional>

#include "common/Canvas.h"
#include "common/Notifier.h"

class QPrinter;

namespace ws {

// Names the document, draws its pages on a canvas over the printer and ends the document, also
// when drawing fails. drawPages returns "" when all went well, else the reason it stopped.
// Every failure reaches notifier as failureText with the reason in place of %1.
void RunPrintJob(QPrinter& printer, const QString& documentName, const QString& failureText, Notifier& notifier,
                 const std::function<QString(Canvas& canvas)>& drawPages);

}  // namespace ws
