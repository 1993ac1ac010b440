// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TablePrinting.h"

#include <algorithm>

#include "common/Arithmetic.h"
#include "common/ProgramVersion.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

const QString kFontFace = QStringLiteral("Arial");
constexpr int kFirstPageLastRow = 61;
constexpr int kSecondPageLastRow = 97;

TablePrintPage PageNumber(int number) {
    const QString title = QStringLiteral("Lindqvark Wheelsight %1 - Page %2").arg(programVersion()).arg(number);
    if (number == 1) return TablePrintPage{1, 1, kFirstPageLastRow, title};
    return TablePrintPage{2, kFirstPageLastRow + 1, kSecondPageLastRow, title};
}

bool IsBoldColumn(int column) { return column == ColTonewheel || column == ColLevel || column == ColScaled; }

// Header and row heights: the height of "ABC" in the header's and the rows' fonts, plus a fifth.
int HeaderHeight(Canvas& canvas) {
    canvas.font = Canvas::Font{kFontFace, 9, true, kBlack};
    return Div(canvas.TextHeight(QStringLiteral("ABC")) * 12, 10);
}

// In the header's font made 7 points: still bold, as the rows' layout has always measured it.
int RowHeight(Canvas& canvas) {
    canvas.font.pointSize = 7;
    return Div(canvas.TextHeight(QStringLiteral("ABC")) * 12, 10);
}

void SetDateFont(Canvas& canvas) { canvas.font = Canvas::Font{kFontFace, 10, false, kBlack}; }

// The line under the date stands one and a half text heights lower, as on the graph page.
int ConditionsLineOffset(Canvas& canvas) { return Div(canvas.TextHeight(QStringLiteral("ABC")) * 15, 10); }

}  // namespace

std::vector<TablePrintPage> TablePagesToPrint(int firstPage, int lastPage) {
    std::vector<TablePrintPage> pages;
    if (firstPage == 1) pages.push_back(PageNumber(1));
    if (firstPage == 1 || lastPage > 1) pages.push_back(PageNumber(2));
    return pages;
}

double TablePageScale(Canvas& canvas, int pageHeight, bool withConditions) {
    const int HH = HeaderHeight(canvas);
    const int RH = RowHeight(canvas);
    SetDateFont(canvas);
    const int dateHeight = canvas.TextHeight(QStringLiteral("Print date: "));
    // Below the title's top (5 % of the page): two header heights to the table, the header
    // row, the rows of a full page, two rows to the date line and the date line, and the line of
    // conditions under it.
    const int conditionsHeight = withConditions ? ConditionsLineOffset(canvas) : 0;
    const int below = 3 * HH + (kFirstPageLastRow + 2) * RH + dateHeight + conditionsHeight;
    const auto fits = [below](int height) { return Round(0.05 * height) + below <= height; };
    if (fits(pageHeight)) return 1.0;
    int height = static_cast<int>(below / 0.95);
    while (!fits(height)) ++height;
    return static_cast<double>(pageHeight) / height;
}

void PrintTablePage(Canvas& canvas, int pageWidth, int pageHeight, const LevelCells& table, int firstRow,
                    int lastRow, const QString& title, const PrintDate& printed) {
    const double pageScale = TablePageScale(canvas, pageHeight, !printed.conditions.isEmpty());
    canvas.SetScale(pageScale);
    // The page the layout is made for, of the paper's shape; its bottom lands on the paper's.
    pageWidth = Round(pageWidth / pageScale);
    pageHeight = Round(pageHeight / pageScale);
    lastRow = std::min(lastRow, table.gridRowCount() - 1);
    const int X0 = Round(0.1 * pageWidth);
    const int Y = Round(0.05 * pageHeight);
    const double scale = Round(0.8 * pageWidth) / (14.0 * 50.0);
    std::array<int, kTableColumns> widths{};
    for (int c = 0; c < kTableColumns; ++c) widths[c] = Round(kGridColumnWidths[c] * scale);

    canvas.pen = Canvas::Pen{kBlack, 1};
    canvas.brush = Canvas::Brush{kWhite, true};
    canvas.font = Canvas::Font{kFontFace, 12, false, kBlack};
    canvas.TextOut(X0, Y, title);

    const int HH = HeaderHeight(canvas);
    const int HX = Div(HH, 5);
    const int HY = Div(HX, 2);
    const int T = Y + 2 * HH;

    int x = X0;
    for (int c = 0; c < kTableColumns; ++c) {
        canvas.brush.colour = HeaderColors[c];
        canvas.font.colour = kBlack;
        canvas.FillRect(x, T, x + widths[c], T + HH);
        canvas.TextOut(x + HX, T + HY, table.cell(c, 0));
        x += widths[c];
    }
    const int R = x;

    const int RH = RowHeight(canvas);
    const int RX = Div(RH, 4);
    const int RY = Div(RX, 2);
    canvas.pen = Canvas::Pen{kBlack, Div(RY, 3)};

    int y = T + HH;
    for (int r = firstRow; r <= lastRow; ++r) {
        canvas.brush.colour = r % 2 == 1 ? kWhite : kSilver;
        canvas.FillRect(X0, y, R, y + RH);
        x = X0;
        for (int c = 0; c < kTableColumns; ++c) {
            canvas.font.colour = ColumnTextColors[c];
            canvas.font.bold = IsBoldColumn(c);
            canvas.TextOut(x + RX, y + RY, table.cell(c, r));
            x += widths[c];
        }
        y += RH;
    }

    canvas.brush.colour = kWhite;
    const int B = y;
    canvas.MoveTo(X0, T + HH);
    canvas.LineTo(R, T + HH);
    canvas.MoveTo(X0, T);
    canvas.LineTo(R, T);
    canvas.LineTo(R, B);
    canvas.LineTo(X0, B);
    canvas.LineTo(X0, T);
    x = X0;
    for (int c = 0; c < kTableColumns - 1; ++c) {
        x += widths[c];
        canvas.MoveTo(x, T);
        canvas.LineTo(x, B);
    }

    SetDateFont(canvas);
    const int dateY = B + 2 * RH;
    canvas.TextOut(X0, dateY, QStringLiteral("Print date: ") + printed.date + QStringLiteral("  Time: ") + printed.time);
    if (!printed.conditions.isEmpty())
        canvas.TextOut(X0, dateY + ConditionsLineOffset(canvas), printed.conditions);
    canvas.SetScale(1.0);
}

}  // namespace ws
