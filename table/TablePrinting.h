// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed level table: two pages, rows 1 to 61 and 62 to the last, each with a title, the
// header row, the rows in the columns' colours on alternating bands, a frame with column lines
// and the date of printing. Pages are drawn onto any canvas, so tests draw them without a printer.
#include <QString>
#include <array>
#include <vector>

#include "common/Canvas.h"
#include "measurement/LevelCells.h"
#include "table/PrintDate.h"

namespace ws {

// The print job's document name.
inline const QString kTablePrintDocumentName = QStringLiteral("Lindqvark Wheelsight Table");

// The grid's column widths in its pixels (700 in all); the page scales them to 80 % of its width.
inline constexpr std::array<int, 14> kGridColumnWidths = {40, 60, 60, 60, 60, 60, 60, 60, 40, 40, 40, 40, 40, 40};

struct TablePrintPage {
    int number = 0;  // 1 or 2
    int firstRow = 0;
    int lastRow = 0;  // may lie beyond the table's last row; the page stops there
    QString title;
};

// The pages a print dialog's range chooses, in printing order: a range starting at page 1 prints
// both pages (the design's two pages are never split by a 1 to 1 range), 2 to 2 prints page 2.
std::vector<TablePrintPage> TablePagesToPrint(int firstPage, int lastPage);

// The factor by which table pages are drawn on a printable area pageHeight device pixels high:
// 1 when the designed page (title, header row, 61 rows, frame and print date) fits, as on A4
// portrait; else the page is laid out on a taller page of the same shape and drawn that much
// smaller, so that nothing falls off the paper. Measures text on canvas.
double TablePageScale(Canvas& canvas, int pageHeight, bool withConditions);

// One page on a pageWidth x pageHeight printable area, in device pixels, drawn at
// TablePageScale. Rows past the table's last row are left out, so a short table's second page
// holds no data row.
void PrintTablePage(Canvas& canvas, int pageWidth, int pageHeight, const LevelCells& table, int firstRow,
                    int lastRow, const QString& title, const PrintDate& printed);

}  // namespace ws
