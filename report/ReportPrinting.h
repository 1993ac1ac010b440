// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed generator report after its graph page: the summary and every row that carries a
// flag, on as many pages as they need. Drawn onto any canvas, so tests draw pages without a file.
#include <QString>
#include <vector>

#include "common/Canvas.h"
#include "report/GeneratorReport.h"
#include "table/PrintDate.h"

namespace ws {

inline const QString kReportPrintTitle = QStringLiteral("Lindqvark Wheelsight Generator Report");

// The rows that carry at least one flag, in tonewheel order.
std::vector<ReportRow> FlaggedRows(const GeneratorReport& report);

// How many flagged rows each rows page holds on a pageHeight-high printable area: the first page
// gives room to the summary. At least one page, which shows the summary when nothing is flagged.
std::vector<int> ReportRowsPerPage(Canvas& canvas, int pageHeight, const GeneratorReport& report);

// Rows page pageIndex (0 the first) of pageCount, holding rows. The first one carries the summary;
// every page carries the title with its page number and the print date.
void PrintReportRowsPage(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report,
                         const std::vector<ReportRow>& rows, int pageIndex, int pageCount, const PrintDate& printed);

}  // namespace ws
