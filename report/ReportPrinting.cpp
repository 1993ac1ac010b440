// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPrinting.h"

#include <algorithm>
#include <array>

#include "common/Arithmetic.h"

namespace ws {
namespace {

const QString kFontFace = QStringLiteral("Arial");
constexpr int kTitlePoints = 12;
constexpr int kTextPoints = 10;
constexpr int kRowPoints = 8;
constexpr Rgb kBand(232, 232, 232);

struct Column {
    const char* caption;
    double x;  // left edge, fraction of the table's width
};
// The flags take the widest column: "low distorted off-pitch leaking clipped" at most.
constexpr std::array<Column, 10> kColumns = {{
    {"TG", 0.0},
    {"Note", 0.05},
    {"Level mV", 0.11},
    {"Ref mV", 0.20},
    {"vs Ref dB", 0.29},
    {"Freq. Hz", 0.39},
    {"Cents", 0.49},
    {"THD %", 0.57},
    {"Leak. dB", 0.64},
    {"Flags", 0.73},
}};

// Where the parts of a rows page lie, in device pixels; the same for measuring and drawing.
struct RowsPage {
    int left, width, top, bottom;
    int titleStep, textStep, rowHeight;
    int firstRowY;  // top of the first data row
    int dateY;
    int capacity;   // rows that fit
};

int StepOf(Canvas& canvas, int points, int numerator) {
    canvas.font = Canvas::Font{kFontFace, points, false, kBlack};
    return Div(canvas.TextHeight(QStringLiteral("ABC")) * numerator, 10);
}

RowsPage LayOut(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report, bool first) {
    RowsPage page{};
    page.left = Round(pageWidth * 0.07);
    page.width = Round(pageWidth * 0.86);
    page.top = Round(pageHeight * 0.05);
    page.bottom = pageHeight - page.top;
    page.titleStep = StepOf(canvas, kTitlePoints, 15);
    page.textStep = StepOf(canvas, kTextPoints, 15);
    page.rowHeight = StepOf(canvas, kRowPoints, 13);
    int y = page.top + 2 * page.titleStep;
    if (first) y += (static_cast<int>(ReportSummaryLines(report).size()) + 1) * page.textStep;
    page.firstRowY = y + page.rowHeight;  // under the header row
    page.dateY = page.bottom - page.textStep;
    page.capacity = std::max(1, (page.dateY - page.textStep - page.firstRowY) / page.rowHeight);
    return page;
}

std::array<QString, kColumns.size()> CellTexts(const ReportRow& row) {
    return {QString::number(row.tonewheel),
            row.note,
            FormatReportValue(row.level, 1),
            FormatReportValue(row.reference, 1),
            FormatReportValue(row.vsReference, 1),
            FormatReportValue(row.frequency, 2),
            FormatReportValue(row.cents, 1),
            FormatReportValue(row.thd, 2),
            // The leaking tonewheel beside its line's level.
            row.leakageDb ? QStringLiteral("%1 (%2)").arg(FormatReportValue(row.leakageDb, 1)).arg(row.leakageFrom) : QString(),
            row.flags.join(QLatin1Char(' '))};
}

}  // namespace

std::vector<ReportRow> FlaggedRows(const GeneratorReport& report) {
    std::vector<ReportRow> rows;
    std::copy_if(report.rows.begin(), report.rows.end(), std::back_inserter(rows),
                 [](const ReportRow& row) { return !row.flags.isEmpty(); });
    return rows;
}

std::vector<int> ReportRowsPerPage(Canvas& canvas, int pageHeight, const GeneratorReport& report) {
    int left = static_cast<int>(FlaggedRows(report).size());
    std::vector<int> pages;
    do {
        const int capacity = LayOut(canvas, 0, pageHeight, report, pages.empty()).capacity;
        pages.push_back(std::min(left, capacity));
        left -= pages.back();
    } while (left > 0);
    return pages;
}

void PrintReportRowsPage(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report,
                         const std::vector<ReportRow>& rows, int pageIndex, int pageCount, const PrintDate& printed) {
    const RowsPage page = LayOut(canvas, pageWidth, pageHeight, report, pageIndex == 0);
    const auto columnX = [&page](const Column& column) { return page.left + Round(page.width * column.x); };
    canvas.pen = Canvas::Pen{kBlack, 1};
    canvas.brush = Canvas::Brush{kWhite, true};

    canvas.font = Canvas::Font{kFontFace, kTitlePoints, true, kBlack};
    canvas.TextOut(page.left, page.top, QStringLiteral("%1 - Page %2 of %3").arg(kReportPrintTitle).arg(pageIndex + 2).arg(pageCount + 1));

    canvas.font = Canvas::Font{kFontFace, kTextPoints, false, kBlack};
    int y = page.top + 2 * page.titleStep;
    if (pageIndex == 0) {
        for (const QString& line : ReportSummaryLines(report)) {
            canvas.TextOut(page.left, y, line);
            y += page.textStep;
        }
        y += page.textStep;
    }

    canvas.font = Canvas::Font{kFontFace, kRowPoints, true, kBlack};
    for (const Column& column : kColumns) canvas.TextOut(columnX(column), y, QString::fromLatin1(column.caption));
    canvas.MoveTo(page.left, page.firstRowY - 1);
    canvas.LineTo(page.left + page.width, page.firstRowY - 1);

    canvas.font.bold = false;
    y = page.firstRowY;
    if (rows.empty()) canvas.TextOut(page.left, y, QStringLiteral("No tonewheel carries a flag."));
    for (size_t r = 0; r < rows.size(); ++r) {
        canvas.brush.colour = r % 2 == 1 ? kBand : kWhite;
        canvas.FillRect(page.left, y, page.left + page.width, y + page.rowHeight);
        const auto texts = CellTexts(rows[r]);
        for (size_t c = 0; c < kColumns.size(); ++c) canvas.TextOut(columnX(kColumns[c]), y, texts[c]);
        y += page.rowHeight;
    }

    canvas.brush.colour = kWhite;
    canvas.font = Canvas::Font{kFontFace, kTextPoints, false, kBlack};
    canvas.TextOut(page.left, page.dateY, QStringLiteral("Print Date: ") + printed.date + QStringLiteral("  Time: ") + printed.time);
}

}  // namespace ws
