// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportPrinting.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "common/Arithmetic.h"
#include "common/NumberFormat.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Lays out and draws the report's own pages on a canvas. FrameOf derives the page's measures from
// its size and the canvas's text heights, and both LayOutReport and the page printers call it, so
// what was measured is what gets drawn. LayOutReport wraps the text and splits lines and flagged
// rows into pages; the printers then draw one page each and do not check again whether it fits. A
// change to a step or font in a printer therefore needs the same change in the layout. The
// canvas's font, pen and brush are shared state that the helpers change, so each drawing step sets
// what it needs.
const QString kFontFace = QStringLiteral("Arial");
constexpr int kTitlePoints = 12;
constexpr int kTextPoints = 10;
constexpr int kRowPoints = 8;
constexpr Rgb kBand(232, 232, 232);
constexpr Rgb kBar(40, 70, 150);
constexpr Rgb kFlaggedBar(200, 30, 30);
// Also used for a leakage known only as an upper bound, leakageBelowDb.
constexpr Rgb kTableValueBar(150, 150, 150);  // a 60 ms value from the table
constexpr Rgb kLimit(200, 30, 30);
constexpr Rgb kGrid(200, 200, 200);

struct Column {
    const char* caption;
    double x;  // left edge, fraction of the table's width
};
// Left edges must rise from column to column, since each width is the distance to the next edge.
// The order must match CellTexts, and the last column is the one whose text is wrapped.
constexpr std::array<Column, 10> kColumns = {{
    {"TG", 0.0},
    {"Note", 0.05},
    {"Level mV", 0.11},
    {"Ref mV", 0.20},
    {"vs Ref dB", 0.29},
    {"Freq. Hz", 0.38},
    {"Cents", 0.47},
    {"THD %", 0.54},
    {"Leak. dB", 0.62},
    {"Flags", 0.74},
}};

// Where the parts of a page lie, in device pixels; the same for measuring and drawing.
struct Frame {
    int left, width, top, bottom;
    int titleStep, textStep, rowHeight;
    int contentTop;  // under the title
    int dateY;
    int contentBottom;  // above the date line
};

// The line step for a font size, with numerator in tenths of the text height: a height of 40 and a
// numerator of 15 give 60. It leaves the canvas's font changed.
int StepOf(Canvas& canvas, int points, int numerator) {
    canvas.font = Canvas::Font{kFontFace, points, false, kBlack};
    return Div(canvas.TextHeight(QStringLiteral("ABC")) * numerator, 10);
}

// With a page height of 1000, a titleStep of 40 and a textStep of 30, top is 50 and bottom 950,
// the content starts at 130, the date stands at 920 and the content ends at 890. This changes the
// canvas's font, so callers set theirs afterwards.
Frame FrameOf(Canvas& canvas, int pageWidth, int pageHeight) {
    Frame f{};
    f.left = Round(pageWidth * 0.07);
    f.width = Round(pageWidth * 0.86);
    f.top = Round(pageHeight * 0.05);
    f.bottom = pageHeight - f.top;
    f.titleStep = StepOf(canvas, kTitlePoints, 15);
    f.textStep = StepOf(canvas, kTextPoints, 15);
    f.rowHeight = StepOf(canvas, kRowPoints, 13);
    f.contentTop = f.top + 2 * f.titleStep;
    f.dateY = f.bottom - f.textStep;
    f.contentBottom = f.dateY - f.textStep;
    return f;
}

int ColumnX(const Frame& f, size_t column) { return f.left + Round(f.width * kColumns[column].x); }
// The last column ends at the table's right edge. One hundredth of the table's width is kept free
// as a gap: in a table 1000 wide, Flags gets 260 - 10 = 250.
int ColumnWidth(const Frame& f, size_t column) {
    const double right = column + 1 < kColumns.size() ? kColumns[column + 1].x : 1.0;
    return Round(f.width * (right - kColumns[column].x)) - Round(f.width * 0.01);
}

std::array<QString, kColumns.size()> CellTexts(const ReportRow& row) {
    QString thd = FormatReportValue(row.thd, 2);
    // The star marks a THD whose harmonics come from the 60 ms values; a row without a THD gets
    // none.
    if (row.thd && row.harmonicsFrom60ms) thd += QStringLiteral(" *");
    return {QString::number(row.tonewheel),
            row.note,
            FormatReportValue(row.level, 1),
            FormatReportValue(row.reference, 1),
            FormatReportValue(row.vsReference, 1),
            FormatReportValue(row.frequency, 2),
            FormatReportValue(row.cents, 1),
            thd,
            LeakageText(row),
            FlagsText(row)};
}

// The flags of a row in as many lines as the column needs.
QStringList FlagLines(Canvas& canvas, const Frame& f, const ReportRow& row) {
    // The font is set here because the line breaks depend on it: the layout and the printing must
    // get the same number of lines for a row.
    canvas.font = Canvas::Font{kFontFace, kRowPoints, false, kBlack};
    return WrapText(canvas, FlagsText(row), ColumnWidth(f, kColumns.size() - 1));
}

// Sets pen, brush and font anew, so nothing left over from the page before shows. The black pen
// stays set and draws the line under the header on the rows pages.
void PrintTitleAndDate(Canvas& canvas, const Frame& f, int pageNumber, int pageCount, const PrintDate& printed) {
    canvas.pen = Canvas::Pen{kBlack, 1};
    canvas.brush = Canvas::Brush{kWhite, true};
    canvas.font = Canvas::Font{kFontFace, kTitlePoints, true, kBlack};
    canvas.TextOut(f.left, f.top, ReportPageTitle(pageNumber, pageCount));
    canvas.font = Canvas::Font{kFontFace, kTextPoints, false, kBlack};
    canvas.TextOut(f.left, f.dateY, QStringLiteral("Print Date: ") + printed.date + QStringLiteral("  Time: ") + printed.time);
}

// One bar chart: a value per tonewheel 1 to 91 from low to high, with the limit across it.
struct Chart {
    QString title;
    // low must be less than high, because DrawChart divides by their difference. Values outside
    // the range are drawn at its edge.
    double low, high, limit;
    QString unit;
    // Indexed by tonewheel number, so slot 0 stays empty. A slot without a value gets no bar.
    std::array<std::optional<double>, kMeasuredTonewheels + 1> values{};
    std::array<Rgb, kMeasuredTonewheels + 1> colours{};
};

void DrawChart(Canvas& canvas, int left, int top, int width, int height, const Chart& chart) {
    canvas.font = Canvas::Font{kFontFace, kTextPoints, true, kBlack};
    canvas.brush = Canvas::Brush{kWhite, true};
    canvas.TextOut(left, top, chart.title);
    const int textHeight = canvas.TextHeight(QStringLiteral("ABC"));
    canvas.font = Canvas::Font{kFontFace, kRowPoints, false, kBlack};
    // Room for the widest label the leakage chart needs; the THD chart reserves the same, so the
    // two plots line up.
    const int labelWidth = canvas.TextWidth(QStringLiteral("-100 dB"));
    const int plotLeft = left + labelWidth + textHeight / 2;
    const int plotTop = top + 2 * textHeight;
    const int plotBottom = top + height - 2 * textHeight;
    const int plotWidth = left + width - plotLeft;
    // Maps a value to a pixel row, growing upwards. With low -100, high 0, plotTop 100 and
    // plotBottom 900, the value -25 lies 600 above the bottom, at 300.
    const auto y = [&](double value) {
        const double clamped = std::clamp(value, chart.low, chart.high);
        return plotBottom - Round((clamped - chart.low) / (chart.high - chart.low) * (plotBottom - plotTop));
    };
    // The middle of the tonewheel's slot. In a plot 910 wide each of the 91 slots is 10 wide, so
    // tonewheel 1 lies 5 from the left edge and tonewheel 91 at 905.
    const auto x = [&](int tonewheel) { return plotLeft + Round((tonewheel - 0.5) * plotWidth / kMeasuredTonewheels); };

    // Five grid lines with their values.
    for (int i = 0; i <= 4; ++i) {
        const double value = chart.low + (chart.high - chart.low) * i / 4.0;
        canvas.pen = Canvas::Pen{kGrid, 1};
        canvas.MoveTo(plotLeft, y(value));
        canvas.LineTo(plotLeft + plotWidth, y(value));
        const QString label = QString::number(value, 'f', 0) + QLatin1Char(' ') + chart.unit;
        canvas.TextOut(plotLeft - textHeight / 4 - canvas.TextWidth(label), y(value) - textHeight / 2, label);
    }
    const int barWidth = std::max(1, Round(0.6 * plotWidth / kMeasuredTonewheels));
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const auto& value = chart.values[static_cast<size_t>(t)];
        if (!value) continue;
        canvas.brush = Canvas::Brush{chart.colours[static_cast<size_t>(t)], true};
        // A value at or below low still gets a bar one pixel high, which tells it from a tonewheel
        // without a value.
        canvas.FillRect(x(t) - barWidth / 2, std::min(y(*value), plotBottom - 1), x(t) - barWidth / 2 + barWidth, plotBottom);
    }
    // Drawn after the bars, so that they do not cover the limit.
    canvas.pen = Canvas::Pen{kLimit, 2};
    canvas.MoveTo(plotLeft, y(chart.limit));
    canvas.LineTo(plotLeft + plotWidth, y(chart.limit));
    canvas.pen = Canvas::Pen{kBlack, 1};
    canvas.MoveTo(plotLeft, plotTop);
    canvas.LineTo(plotLeft, plotBottom);
    canvas.LineTo(plotLeft + plotWidth, plotBottom);
    // Tonewheel numbers at the start of each octave.
    canvas.brush = Canvas::Brush{kWhite, true};
    for (int t = 1; t <= kMeasuredTonewheels; t += 12) {
        const QString label = QString::number(t);
        canvas.TextOut(x(t) - canvas.TextWidth(label) / 2, plotBottom + textHeight / 4, label);
    }
    const QString axis = QStringLiteral("tonewheel");
    canvas.TextOut(plotLeft + plotWidth - canvas.TextWidth(axis), plotBottom + textHeight / 4, axis);
}

}  // namespace

QString ReportPageTitle(int pageNumber, int pageCount) {
    return QStringLiteral("%1 - Page %2 of %3").arg(kReportPrintTitle).arg(pageNumber).arg(pageCount);
}

std::vector<ReportRow> FlaggedRows(const GeneratorReport& report) {
    std::vector<ReportRow> rows;
    std::copy_if(report.rows.begin(), report.rows.end(), std::back_inserter(rows),
                 [](const ReportRow& row) { return !row.flags.isEmpty(); });
    return rows;
}

// Fills each line word by word. If every character is 1 wide and width is 4, "a bb cccccc" gives
// "a bb", "cccc" and "cc". Runs of blanks become a single blank. The caller sets the font first.
QStringList WrapText(Canvas& canvas, const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (canvas.TextWidth(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.isEmpty()) lines << line;
        line = word;
        // A word wider than the page alone goes on in the next line.
        while (line.size() > 1 && canvas.TextWidth(line) > width) {
            // At least one character is taken each time, so the loop ends even when width is less
            // than one character. At least one is also left over, to be joined by the next word if
            // that fits.
            qsizetype fits = 1;
            while (fits + 1 < line.size() && canvas.TextWidth(line.left(fits + 1)) <= width) ++fits;
            lines << line.left(fits);
            line = line.mid(fits);
        }
    }
    // Empty text still gives one empty line, so a blank line keeps its place on the page and a row
    // without flag text keeps its height.
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

ReportLayout LayOutReport(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report) {
    const Frame f = FrameOf(canvas, pageWidth, pageHeight);
    ReportLayout layout;

    // The text: each part under its heading, every line wrapped; a wrapped line is not split
    // between pages, and a heading goes with the line after it.
    std::vector<std::vector<ReportTextLine>> blocks;
    // Adds one block per line of the part, and a block is what stays together on a page. The first
    // block also holds the heading and, except for the first part, a blank line before it. A part
    // without lines leaves no heading behind.
    const auto part = [&](const QString& heading, const QStringList& lines) {
        if (lines.isEmpty()) return;
        std::vector<ReportTextLine> block;
        if (!blocks.empty()) block.push_back({QString(), false});
        block.push_back({heading, true});
        canvas.font = Canvas::Font{kFontFace, kTextPoints, false, kBlack};
        for (const QString& line : lines) {
            for (const QString& wrapped : WrapText(canvas, line, f.width)) block.push_back({wrapped, false});
            blocks.push_back(block);
            block.clear();
        }
    };
    part(QStringLiteral("Report details"), ReportDetailsLines(report.details));
    part(QStringLiteral("Summary"), ReportSummaryLines(report));
    part(QStringLiteral("Verdict"), ReportVerdictLines(report));
    part(QStringLiteral("Legend"), ReportLegendLines(report));
    // At least 1, even on a page too low for any content. With content from 130 to 890 and a
    // textStep of 30 it is 25 lines.
    const auto linesPerPage = static_cast<size_t>(std::max(1, (f.contentBottom - f.contentTop) / f.textStep));
    std::vector<ReportTextLine> page;
    for (std::vector<ReportTextLine>& block : blocks) {
        // With 25 lines to a page, 23 already placed and a block of 3, the block starts a new
        // page. The check for an empty page prevents a blank page before a block that is itself
        // longer than a page.
        if (!page.empty() && page.size() + block.size() > linesPerPage) {
            layout.textPages.push_back(page);
            page.clear();
            // A page does not begin with the blank line between two parts.
            if (block.front().text.isEmpty() && !block.front().heading) block.erase(block.begin());
        }
        page.insert(page.end(), block.begin(), block.end());
    }
    if (!page.empty()) layout.textPages.push_back(page);

    // The flagged rows, each as high as its flags' lines.
    std::vector<ReportRow> rowsPage;
    // Follows the same path as y in PrintReportRowsPage, which also puts a header of one rowHeight
    // on each page. The two must advance alike, or rows would run into the date line.
    int y = f.contentTop + f.rowHeight;  // under the header row
    for (const ReportRow& row : FlaggedRows(report)) {
        const int height = static_cast<int>(FlagLines(canvas, f, row).size()) * f.rowHeight;
        if (!rowsPage.empty() && y + height > f.contentBottom) {
            layout.rowsPages.push_back(rowsPage);
            rowsPage.clear();
            y = f.contentTop + f.rowHeight;
        }
        rowsPage.push_back(row);
        y += height;
    }
    // Takes the last rows, and also an empty page when no row is flagged; PrintReportRowsPage then
    // prints its sentence there, and pageCount counts that page.
    layout.rowsPages.push_back(rowsPage);
    return layout;
}

void PrintReportTextPage(Canvas& canvas, int pageWidth, int pageHeight, const std::vector<ReportTextLine>& lines, int pageNumber,
                         int pageCount, const PrintDate& printed) {
    const Frame f = FrameOf(canvas, pageWidth, pageHeight);
    PrintTitleAndDate(canvas, f, pageNumber, pageCount, printed);
    int y = f.contentTop;
    for (const ReportTextLine& line : lines) {
        canvas.font = Canvas::Font{kFontFace, kTextPoints, line.heading, kBlack};
        if (!line.text.isEmpty()) canvas.TextOut(f.left, y, line.text);
        // Blank lines take a full step too, as the layout counted them.
        y += f.textStep;
    }
}

void PrintReportPlotsPage(Canvas& canvas, int pageWidth, int pageHeight, const GeneratorReport& report, int pageNumber,
                          int pageCount, const PrintDate& printed) {
    const Frame f = FrameOf(canvas, pageWidth, pageHeight);
    PrintTitleAndDate(canvas, f, pageNumber, pageCount, printed);
    const ReportLimits& l = report.limits;
    Chart leakage{QStringLiteral("Leakage per tonewheel, dB against its tone (red line: the limit; grey: nothing above the floor)"),
                  -100.0, 0.0, l.leakageDb, QStringLiteral("dB")};
    // The scale reaches at least twice the limit, so the red line never lies above the middle.
    double highestThd = 2.0 * l.thdPercent;
    for (const ReportRow& row : report.rows)
        if (row.thd) highestThd = std::max(highestThd, *row.thd);
    // Rounding up to a multiple of 4 gives the five grid lines whole numbers. With a limit of 3
    // and a highest value of 9.3 the scale ends at 12, and the labels read 0, 3, 6, 9 and 12.
    Chart thd{QStringLiteral("THD per tonewheel, % (red line: the limit; grey: 60 ms values from the table)"), 0.0,
              std::ceil(highestThd / 4.0) * 4.0, l.thdPercent, QStringLiteral("%")};
    for (const ReportRow& row : report.rows) {
        // Used as an index into the chart's arrays, so it must not exceed kMeasuredTonewheels.
        const auto t = static_cast<size_t>(row.tonewheel);
        leakage.values[t] = row.leakageDb ? row.leakageDb : row.leakageBelowDb;
        // The words looked up here and below must be spelled as in the row's flags; otherwise a
        // flagged bar is drawn in the ordinary colour. Grey comes first: a bar that is only a
        // bound, or a THD from 60 ms values, is not drawn red.
        leakage.colours[t] = !row.leakageDb ? kTableValueBar : row.flags.contains(QStringLiteral("leaking")) ? kFlaggedBar : kBar;
        thd.values[t] = row.thd;
        thd.colours[t] = row.harmonicsFrom60ms ? kTableValueBar : row.flags.contains(QStringLiteral("distorted")) ? kFlaggedBar : kBar;
    }
    const int chartHeight = (f.contentBottom - f.contentTop) / 2;
    DrawChart(canvas, f.left, f.contentTop, f.width, chartHeight, leakage);
    DrawChart(canvas, f.left, f.contentTop + chartHeight, f.width, chartHeight, thd);
}

void PrintReportRowsPage(Canvas& canvas, int pageWidth, int pageHeight, const std::vector<ReportRow>& rows, int pageNumber,
                         int pageCount, const PrintDate& printed) {
    const Frame f = FrameOf(canvas, pageWidth, pageHeight);
    PrintTitleAndDate(canvas, f, pageNumber, pageCount, printed);
    int y = f.contentTop;
    canvas.font = Canvas::Font{kFontFace, kRowPoints, true, kBlack};
    for (size_t c = 0; c < kColumns.size(); ++c) canvas.TextOut(ColumnX(f, c), y, QString::fromLatin1(kColumns[c].caption));
    y += f.rowHeight;
    canvas.MoveTo(f.left, y - 1);
    canvas.LineTo(f.left + f.width, y - 1);

    canvas.font.bold = false;
    if (rows.empty()) canvas.TextOut(f.left, y, QStringLiteral("No tonewheel carries a flag."));
    for (size_t r = 0; r < rows.size(); ++r) {
        const QStringList flags = FlagLines(canvas, f, rows[r]);
        const int height = static_cast<int>(flags.size()) * f.rowHeight;
        // Counted within the page, so each page starts with a white row. The background is filled
        // before the texts, which it would otherwise cover.
        canvas.brush.colour = r % 2 == 1 ? kBand : kWhite;
        canvas.FillRect(f.left, y, f.left + f.width, y + height);
        const auto texts = CellTexts(rows[r]);
        // Stops before the last column, whose wrapped flag lines follow below.
        for (size_t c = 0; c + 1 < kColumns.size(); ++c) canvas.TextOut(ColumnX(f, c), y, texts[c]);
        for (qsizetype i = 0; i < flags.size(); ++i) canvas.TextOut(ColumnX(f, kColumns.size() - 1), y + static_cast<int>(i) * f.rowHeight, flags[i]);
        y += height;
    }
    canvas.brush.colour = kWhite;
}

int MarkLevelsBeyondGraph(Canvas& canvas, const GraphGeometry& geometry, int top, const LevelCells& table) {
    // About a third of the distance between tonewheels, so that neighbouring triangles do not
    // touch. A ColPitch of 20 gives 7, a triangle 14 wide.
    const int half = std::max(2, Round(geometry.ColPitch * 0.35));
    canvas.pen = Canvas::Pen{kLimit, 2};
    int marked = 0;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        double level = TextToNumber(table.cell(ColLevel, t));
        if (t <= kPedalTonewheels) level /= 10.0;  // the graph draws the pedal range at a tenth
        // Skips a level that the graph can show. With AxisY 900, RowPitch 20 and top 100, a level
        // of 40 ends exactly on the edge and gets no mark, while 41 would end at 80 and does. A
        // pedal level of 410 counts as 41.
        if (geometry.AxisY - level * geometry.RowPitch >= top) continue;
        const int x = geometry.TonewheelToX(t);
        const int base = top + 2 * half;
        canvas.MoveTo(x - half, base);
        canvas.LineTo(x, top + 1);
        canvas.LineTo(x + half, base);
        canvas.LineTo(x - half, base);
        ++marked;
    }
    return marked;
}

void PrintPageNumber(Canvas& canvas, int right, int titleTop, int pageNumber, int pageCount) {
    canvas.brush = Canvas::Brush{kWhite, true};
    canvas.font = Canvas::Font{kFontFace, kTitlePoints, false, kBlack};
    const QString text = QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount);
    // The width is measured in the font set above, so the text ends exactly at right whatever the
    // number of digits.
    canvas.TextOut(right - canvas.TextWidth(text), titleTop, text);
}

}  // namespace ws
