// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The printed generator report's own pages: the text pages (report details, summary, verdict,
// legend), the plots of leakage and THD per tonewheel, and the rows that carry a flag. The level
// graph's page between them is the graph's own printout. Drawn onto any canvas, so tests draw
// pages without a file.
#include <QString>
#include <QStringList>
#include <vector>

#include "common/Canvas.h"
#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"
#include "report/GeneratorReport.h"
#include "table/PrintDate.h"

namespace ws {

inline const QString kReportPrintTitle = QStringLiteral("Lindqvark Wheelsight Generator Report");

// "Lindqvark Wheelsight Generator Report - Page 2 of 5"
QString ReportPageTitle(int pageNumber, int pageCount);

// One line of the text pages, wrapped to the page.
struct ReportTextLine {
    QString text;
    bool heading = false;
    friend bool operator==(const ReportTextLine&, const ReportTextLine&) = default;
};

// The report's pages in order: the text pages, the graph page, the plots page, the rows pages.
struct ReportLayout {
    std::vector<std::vector<ReportTextLine>> textPages;
    std::vector<std::vector<ReportRow>> rowsPages;  // at least one, which says so when no row carries a flag
    int graphPage() const { return static_cast<int>(textPages.size()) + 1; }  // counted from 1
    int plotsPage() const { return graphPage() + 1; }
    int pageCount() const { return plotsPage() + static_cast<int>(rowsPages.size()); }
};

// The rows that carry at least one flag, in tonewheel order.
std::vector<ReportRow> FlaggedRows(const GeneratorReport& report);

// text in lines no wider than width in the canvas's current font, broken at blanks; a word wider
// than width alone is broken where it reaches the edge. Nothing of the text is dropped.
QStringList WrapText(Canvas& canvas, const QString& text, int width);

// Lays the report out on pages pageWidth x pageHeight.
ReportLayout LayOutReport(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report);

void PrintReportTextPage(Canvas& canvas, int pageWidth, int pageHeight, const std::vector<ReportTextLine>& lines, int pageNumber,
                         int pageCount, const PrintDate& printed);
// Leakage (dB) and THD (%) of every tonewheel as bars, with the limits drawn across.
void PrintReportPlotsPage(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report, int pageNumber,
                          int pageCount, const PrintDate& printed);
void PrintReportRowsPage(Canvas& canvas, int pageWidth, int pageHeight, const std::vector<ReportRow>& rows, int pageNumber,
                         int pageCount, const PrintDate& printed);
// On the graph page as printed, which draws a level above its axis on the graph's top edge: a
// red triangle pointing up under that edge at every such measured level. geometry: as the page's
// DrawGraph left it; top: the graph's top (GraphPageLayout::Y). Returns how many it marked.
int MarkLevelsBeyondGraph(Canvas& canvas, const GraphGeometry& geometry, int top, const LevelCells& table);

// The page number on a page that carries its own title (the level graph's), at the title line's
// right end, titleTop its top.
void PrintPageNumber(Canvas& canvas, int right, int titleTop, int pageNumber, int pageCount);

}  // namespace ws
