// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/PrintTestSupport.h"
#include "tests/QtPrinters.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "common/Arithmetic.h"
#include "common/QPainterCanvas.h"
#include "common/RecordingCanvas.h"
#include "table/LevelTable.h"
#include "app/tablewindow/QtTablePrinting.h"
#include "table/TablePrinting.h"

namespace ws {
namespace {

using Kind = RecordingCanvas::Kind;
using Op = RecordingCanvas::Op;

// With the recording canvas's metrics: header text 18 high (9 points), rows 14 (7 points).
constexpr int kHeaderHeight = 21;  // 18 x 12 div 10
constexpr int kRowHeight = 16;     // 14 x 12 div 10

// Prints table pages to a RecordingCanvas and finds the recorded operations by their position, so
// these tests also fix the order within a kind: title, headers, cells and date among the texts,
// header cells and then row bands among the fills.
class TablePrintingTest : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    RecordingCanvas canvas;
    // The empty third text, the conditions, means that no line follows the date. cellTexts()
    // relies on that when it drops one text at the end.
    const PrintDate printed{"02/03/25", "14:05:06", QString()};

    void SetUp() override { table.resetToDefault(); }

    // A page of 8750 x 10000: the table is 7000 wide, every grid pixel 10 printer pixels.
    void printPage(int firstRow, int lastRow, int width = 8750) {
        // The canvas collects operations until cleared; without this, a second page in one test
        // would shift the positions counted from the front.
        canvas.clear();
        PrintTablePage(canvas, width, 10000, table, firstRow, lastRow, "Title", printed);
    }
    // Data-row bands: the FillRects after the 14 header cells.
    std::vector<Op> bands() const {
        auto fills = canvas.opsOf(Kind::FillRect);
        return std::vector<Op>(fills.begin() + 14, fills.end());
    }
    // The texts printed in the data rows (after the title and the 14 headers, before the date).
    std::vector<Op> cellTexts() const {
        auto texts = canvas.opsOf(Kind::TextOut);
        // 15 is the title and the 14 headers. For a page of 49 rows, 14 x 49 = 686 texts remain.
        return std::vector<Op>(texts.begin() + 15, texts.end() - 1);
    }
};

TEST_F(TablePrintingTest, PrintRangeChoosesThePages) {
    const struct {
        int first, last;
        std::vector<int> pages;
    } cases[] = {{1, 2, {1, 2}}, {1, 1, {1, 2}}, {2, 2, {2}}};
    // Printing from 1 to 1 still gives both pages; of the three ranges, just 2 to 2 leaves page 1
    // out.
    for (const auto& c : cases) {
        const auto pages = TablePagesToPrint(c.first, c.last);
        std::vector<int> numbers;
        for (const auto& p : pages) numbers.push_back(p.number);
        EXPECT_EQ(numbers, c.pages) << c.first << "-" << c.last;
    }
    const auto both = TablePagesToPrint(1, 2);
    EXPECT_EQ(std::pair(both[0].firstRow, both[0].lastRow), std::pair(1, 61));
    // The title names the program's one version, the one --version prints.
    EXPECT_EQ(both[0].title, "Lindqvark Wheelsight " WHEELSIGHT_VERSION " - Page 1");
    // The last row is 97 although a full table ends at row 96, so the printing has to stop at the
    // table's own end.
    EXPECT_EQ(std::pair(both[1].firstRow, both[1].lastRow), std::pair(62, 97));
    EXPECT_EQ(both[1].title, "Lindqvark Wheelsight " WHEELSIGHT_VERSION " - Page 2");
}

TEST_F(TablePrintingTest, RowsOfEachPageOnAlternatingBands) {
    const struct {
        int first, last;
        int tableRows;
        int printedFirst, printedCount;
    } cases[] = {{1, 61, 97, 1, 61}, {62, 97, 97, 62, 35}, {1, 61, 50, 1, 49}, {62, 97, 50, 62, 0}};
    // Row 0 is the header, so a table of 97 rows has data rows 1 to 96: 61 on the first page, and
    // 62 to 96, or 35, on the second. With 50 rows the second page has none and still gets its
    // frame and date.
    for (const auto& c : cases) {
        std::vector<QStringList> rows(static_cast<size_t>(c.tableRows));
        // Three texts a row, of which the first names the row. The cells left empty still count
        // among the printed texts, 14 to a row.
        for (int r = 0; r < c.tableRows; ++r) rows[static_cast<size_t>(r)] = {QString::number(r), "s", "n"};
        table.replaceRows(rows);
        printPage(c.first, c.last);
        const auto printedBands = bands();
        ASSERT_EQ(static_cast<int>(printedBands.size()), c.printedCount) << c.first << " of " << c.tableRows;
        // Title at 500, 5 % of the page height, then two header heights down to the table and one
        // for its header row: 500 + 42 + 21 = 563.
        const int top = 500 + 2 * kHeaderHeight + kHeaderHeight;
        for (int i = 0; i < c.printedCount; ++i) {
            const Op& band = printedBands[static_cast<size_t>(i)];
            const int row = c.printedFirst + i;
            EXPECT_EQ(std::vector<int>({band.x1, band.y1, band.x2, band.y2}),
                      std::vector<int>({875, top + i * kRowHeight, 7875, top + (i + 1) * kRowHeight}))
                << row;
            // The colour goes by the row's number in the table, not its place on the page: the
            // second page begins with row 62, in silver.
            EXPECT_EQ(band.brush.colour, row % 2 == 1 ? kWhite : kSilver) << row;
        }
        const auto texts = cellTexts();
        ASSERT_EQ(static_cast<int>(texts.size()), 14 * c.printedCount);
        if (c.printedCount > 0) {
            EXPECT_EQ(texts.front().text, QString::number(c.printedFirst));
            EXPECT_EQ(texts[texts.size() - 14].text, QString::number(c.printedFirst + c.printedCount - 1));
        }
        // The frame closes under the last row, and the date line stands two rows below it.
        const int bottom = top + c.printedCount * kRowHeight;
        const auto lines = canvas.opsOf(Kind::LineTo);
        EXPECT_EQ(lines[3].y2, bottom);
        EXPECT_EQ(canvas.opsOf(Kind::TextOut).back().y1, bottom + 2 * kRowHeight);
    }
}

TEST_F(TablePrintingTest, HeaderAndCellsInTheirColoursAndFonts) {
    table.setCell(ColTonewheel, 0, "Wheel");
    table.setCell(ColScaled, 1, "a text longer than its column");
    printPage(1, 2);
    const auto texts = canvas.opsOf(Kind::TextOut);
    const Op& title = texts[0];
    EXPECT_EQ(title.text, "Title");
    EXPECT_EQ(std::pair(title.x1, title.y1), std::pair(875, 500));
    EXPECT_EQ(title.font, (Canvas::Font{"Arial", 12, false, kBlack}));

    const auto fills = canvas.opsOf(Kind::FillRect);
    int x = 875;
    for (int c = 0; c < kTableColumns; ++c) {
        // Ten printer pixels to a grid pixel, as 80 % of 8750 is 7000 for a grid of 700.
        const int width = kGridColumnWidths[static_cast<size_t>(c)] * 10;
        const Op& cell = fills[static_cast<size_t>(c)];
        EXPECT_EQ(std::vector<int>({cell.x1, cell.y1, cell.x2, cell.y2}), std::vector<int>({x, 542, x + width, 563})) << c;
        EXPECT_EQ(cell.brush.colour, HeaderColors[static_cast<size_t>(c)]) << c;
        const Op& header = texts[1 + static_cast<size_t>(c)];
        EXPECT_EQ(header.text, table.cell(c, 0));
        // Texts stand 4 right of and 2 below the corner of their cell: 542 + 2 = 544.
        EXPECT_EQ(std::pair(header.x1, header.y1), std::pair(x + 4, 544)) << c;
        EXPECT_EQ(header.font, (Canvas::Font{"Arial", 9, true, kBlack})) << c;
        EXPECT_EQ(header.brush.colour, HeaderColors[static_cast<size_t>(c)]) << c;
        // Rows 0 and 1 here are the table's rows 1 and 2. The Level cell of the second is text 15
        // + 14 + 5 = 34.
        for (int row = 0; row < 2; ++row) {
            const Op& text = texts[15 + static_cast<size_t>(row * 14 + c)];
            EXPECT_EQ(std::pair(text.x1, text.y1), std::pair(x + 4, 563 + row * kRowHeight + 2)) << c;
            EXPECT_EQ(text.font.colour, ColumnTextColors[static_cast<size_t>(c)]) << c;
            EXPECT_EQ(text.font.bold, c == 0 || c == 5 || c == 6) << c;
            EXPECT_EQ(text.font.pointSize, 7);
            EXPECT_EQ(text.brush.colour, row == 0 ? kWhite : kSilver);
        }
        x += width;
    }
    EXPECT_EQ(texts[1].text, "Wheel");
    // The text reaches the canvas whole; it is not shortened to fit the column.
    EXPECT_EQ(texts[15 + ColScaled].text, "a text longer than its column");

    const Op& date = texts.back();
    EXPECT_EQ(date.text, "Print date: 02/03/25  Time: 14:05:06");
    EXPECT_EQ(std::pair(date.x1, date.y1), std::pair(875, 563 + 2 * kRowHeight + 2 * kRowHeight));
    EXPECT_EQ(date.font, (Canvas::Font{"Arial", 10, false, kBlack}));
}

// One line step (1.5 text heights at 10 points) under the date; none without conditions.
TEST_F(TablePrintingTest, ConditionsLineUnderTheDate) {
    PrintDate withConditions = printed;
    withConditions.conditions = "Table: gen.vra  Input Gain: 100  Fine Calib.: 10  Rec Shift: 0 %";
    PrintTablePage(canvas, 8750, 10000, table, 1, 2, "Title", withConditions);
    const auto texts = canvas.opsOf(Kind::TextOut);
    const Op& date = texts[texts.size() - 2];
    const Op& conditions = texts.back();
    EXPECT_EQ(date.text, "Print date: 02/03/25  Time: 14:05:06");
    EXPECT_EQ(conditions.text, withConditions.conditions);
    // Texts of 10 points are 20 high on this canvas, and 1.5 x 20 = 30.
    EXPECT_EQ(std::pair(conditions.x1, conditions.y1), std::pair(875, date.y1 + 30));
    EXPECT_EQ(conditions.font, (Canvas::Font{"Arial", 10, false, kBlack}));

    printPage(1, 2);
    EXPECT_EQ(canvas.opsOf(Kind::TextOut).back().text, "Print date: 02/03/25  Time: 14:05:06");
}

TEST(ConditionsLineTest, NamesTheTableFileAndTheControls) {
    struct Case {
        MeasuringConditions conditions;
        const char* line;
    } const cases[] = {
        {{"/home/organ/user/B3 1961.vra", 100, 10, 0}, "Table: B3 1961.vra  Input Gain: 100  Fine Calib.: 10  Rec Shift: 0 %"},
        {{"(none)", 87.5, -3.25, -12}, "Table: (none)  Input Gain: 87.5  Fine Calib.: -3.25  Rec Shift: -12 %"},
        {{"B3.vra", 93.21, 4.5, 0, "calibrated 17 Dec 2026 against 100.0 mV pp"},
         "Table: B3.vra  Input Gain: 93.21  Fine Calib.: 4.5  Rec Shift: 0 %  calibrated 17 Dec 2026 against 100.0 mV pp"},
    };
    // The folder of the file is left out, numbers print without trailing zeros (87.5, 100), and a
    // calibration text follows after two spaces when there is one.
    for (const Case& c : cases) EXPECT_EQ(FormatConditionsLine(c.conditions), c.line);
}

TEST_F(TablePrintingTest, FrameAndColumnLinesAtEightyPerCentOfThePage) {
    // 8750 wide: exact widths from 875 to 7875; 4800 wide: rounded widths 219 and 329.
    const struct {
        int pageWidth;
        // At 4800 the table gets 3840 for 700 grid pixels, about 5.486 each: 40 become 219.4 and
        // 60 become 329.1, rounded to 219 and 329.
        int narrow, wide;
    } cases[] = {{8750, 400, 600}, {4800, 219, 329}};
    for (const auto& c : cases) {
        printPage(1, 3, c.pageWidth);
        const int X0 = Round(c.pageWidth * 0.1);
        std::vector<int> edges;
        int x = X0;
        for (int col = 0; col < kTableColumns; ++col) {
            // Edges add up the rounded widths. With seven columns of each width, the table on the
            // 4800 page ends at 480 + 7 x 219 + 7 x 329 = 4316, not at 90 % of the page, 4320.
            x += kGridColumnWidths[static_cast<size_t>(col)] == 40 ? c.narrow : c.wide;
            edges.push_back(x);
        }
        const int R = edges.back();
        const int T = 500 + 42, B = T + kHeaderHeight + 3 * kRowHeight;
        const auto lines = canvas.opsOf(Kind::LineTo);
        // Four sides of the frame and the line under the header, then 13 lines between the 14
        // columns; the fourteenth edge is the frame's right side.
        ASSERT_EQ(lines.size(), 5u + 13u);
        const std::vector<std::vector<int>> frame = {
            {X0, T + kHeaderHeight, R, T + kHeaderHeight}, {X0, T, R, T}, {R, T, R, B}, {R, B, X0, B}, {X0, B, X0, T}};
        for (size_t i = 0; i < frame.size(); ++i)
            EXPECT_EQ(std::vector<int>({lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2}), frame[i]) << i;
        for (size_t i = 0; i < 13; ++i) {
            const Op& line = lines[5 + i];
            EXPECT_EQ(std::vector<int>({line.x1, line.y1, line.x2, line.y2}), std::vector<int>({edges[i], T, edges[i], B}))
                << i;
            EXPECT_EQ(line.pen.colour, kBlack);
        }
    }
}

TEST_F(TablePrintingTest, APageTooShortForSixtyOneRowsIsDrawnSmallerWithEveryRowAndTheDate) {
    // The designed page needs 1091 pixels below the title's top (3 header heights of 21, 63 row
    // heights of 16, the date's 20): on a page 1000 high it is laid out for a page of 1148 and
    // drawn at 1000 / 1148.
    const double scale = 1000.0 / 1148;
    EXPECT_DOUBLE_EQ(TablePageScale(canvas, 1000, false), scale);
    // 1148 is the least height drawn at full size: the title starts 5 % down, at 57, and 57 + 1091
    // = 1148. A page of 1147 would be one pixel short.
    EXPECT_DOUBLE_EQ(TablePageScale(canvas, 1148, false), 1.0);
    printPage(1, 61, 1400);
    canvas.clear();
    PrintTablePage(canvas, 1400, 1000, table, 1, 61, "Title", printed);
    EXPECT_EQ(bands().size(), 61u);
    const auto texts = canvas.opsOf(Kind::TextOut);
    EXPECT_EQ(std::pair(texts.front().x1, texts.front().y1), std::pair(161, 57));  // 10 % of 1607, 5 % of 1148
    EXPECT_EQ(texts.back().y2, 1148);
    // Compares doubles exactly, because the operations should carry the same unrounded quotient.
    // An empty recording would pass too; the check of 61 bands above rules that out.
    const auto drawnAt = [this](double factor) {
        const auto& ops = canvas.ops();
        return std::all_of(ops.begin(), ops.end(), [factor](const Op& op) { return op.scale == factor; });
    };
    EXPECT_TRUE(drawnAt(scale));
    // The operations keep the coordinates of the larger, designed page; times the scale they are
    // places on the paper.
    int right = 0, bottom = 0;
    for (const Op& op : canvas.ops()) {
        right = std::max({right, op.x1, op.x2});
        bottom = std::max({bottom, op.y1, op.y2});
    }
    EXPECT_LE(right * scale, 1400.0);
    EXPECT_LE(bottom * scale, 1000.0);

    // The line of conditions under the date makes the page smaller still, and it reaches the paper.
    PrintDate withConditions = printed;
    withConditions.conditions = QStringLiteral("Table: t.vra");
    // The conditions line stands 30 below the date, so the designed page is taller and the factor
    // smaller.
    const double smaller = TablePageScale(canvas, 1000, true);
    EXPECT_LT(smaller, scale);
    canvas.clear();
    PrintTablePage(canvas, 1400, 1000, table, 1, 61, "Title", withConditions);
    const auto withLine = canvas.opsOf(Kind::TextOut);
    EXPECT_EQ(withLine.back().text, withConditions.conditions);
    EXPECT_LE(withLine.back().y2 * smaller, 1000.0);

    // A page that holds it is drawn as designed.
    printPage(1, 61);
    EXPECT_TRUE(drawnAt(1.0));
}

// Prints through Qt to real PDF files. The notifier collects warnings, so a test can ask for none
// or for exactly one.
class TablePdfTest : public TablePrintingTest {
protected:
    QTemporaryDir folder;
    RecordingNotifier notifier;
};

TEST_F(TablePdfTest, PrintRangesGiveTheirPageCountsInAPdf) {
    ASSERT_TRUE(folder.isValid());
    const struct {
        int first, last, pages;
    } cases[] = {{1, 2, 2}, {1, 1, 2}, {2, 2, 1}};
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("table-%1-%2.pdf").arg(c.first).arg(c.last));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        // Has to finish the PDF before it returns: the pages are counted while the printer still
        // exists.
        PrintTablePages(printer, table, c.first, c.last, QString(), notifier);
        EXPECT_EQ(PdfPageCount(path), c.pages) << c.first << "-" << c.last;
        EXPECT_EQ(printer.docName(), "Lindqvark Wheelsight Table");
    }
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

TEST_F(TablePdfTest, DialogOffersPagesOneToTwoAndItsChoiceIsPrinted) {
    const struct {
        bool pageRange;
        int from, to;
        int pages;
    } cases[] = {{false, 0, 0, 2}, {true, 2, 2, 1}, {true, 1, 1, 2}};
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("dialog-%1-%2.pdf").arg(c.from).arg(c.to));
        // Set up before the click, because the dialog opens and closes inside PrintTable1Click.
        // The captured references are used within this turn of the loop.
        WhenPrintDialogOpens([&](QPrintDialog& dialog) {
            EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
            EXPECT_EQ(std::pair(dialog.minPage(), dialog.maxPage()), std::pair(1, 2));
            EXPECT_EQ(std::pair(dialog.fromPage(), dialog.toPage()), std::pair(1, 2));
            if (c.pageRange) {
                dialog.printer()->setPrintRange(QPrinter::PageRange);
                dialog.printer()->setFromTo(c.from, c.to);
            }
            AcceptToPdf(dialog, path);
        });
        PrintTable1Click(nullptr, table, QString(), notifier);
        EXPECT_EQ(PdfPageCount(path), c.pages) << c.from << "-" << c.to;
    }
    WhenPrintDialogOpens([](QPrintDialog& dialog) { dialog.reject(); });
    PrintTable1Click(nullptr, table, QString(), notifier);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

// The silver bands (the even rows) met going down the page at column x, and whether a dark
// pixel (the frame) follows the last of them.
struct BandsDown {
    int silverBands = 0;
    bool frameBelow = false;
};

// Counts changes from not silver to silver, so a band many pixels high counts once. A dark text
// pixel within a band would split it in two, hence column x must miss the texts.
BandsDown bandsDown(const QImage& page, int x) {
    BandsDown found;
    bool inSilver = false;
    for (int y = 0; y < page.height(); ++y) {
        const QColor c = page.pixelColor(x, y);
        // A component from 169 to 215 passes as silver, which allows for small shifts in the
        // rendered colour.
        const auto near192 = [](int component) { return std::abs(component - 192) < 24; };
        const bool silver = near192(c.red()) && near192(c.green()) && near192(c.blue());
        if (silver && !inSilver) {
            ++found.silverBands;
            // Dark pixels above a band do not count; the frame has to come after the last one.
            found.frameBelow = false;
        }
        if (!silver && c.lightness() < 96) found.frameBelow = true;
        inSilver = silver;
    }
    return found;
}

TEST_F(TablePdfTest, OnA4EitherWayEveryRowOfPageOneAndTheFrameBelowThemReachThePaper) {
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const auto a4 = [&](const QString& path) {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            printer->setPageSize(QPageSize(QPageSize::A4));
            printer->setPageOrientation(orientation);
            return printer;
        };
        {
            const auto printer = a4(folder.filePath("measured.pdf"));
            // Declared after the printer and so destroyed before it; a painter must end while its
            // device exists.
            QPainter painter(printer.get());
            QPainterCanvas canvas(painter);
            // Portrait holds the designed page; landscape is drawn smaller.
            EXPECT_EQ(TablePageScale(canvas, printer->height(), false) == 1.0, orientation == QPageLayout::Portrait);
        }
        const QString path = folder.filePath(orientation == QPageLayout::Portrait ? "portrait.pdf" : "landscape.pdf");
        // The temporary printer is gone at the end of this statement, so the PDF is closed before
        // it is rendered.
        PrintTablePages(*a4(path), table, 1, 2, QStringLiteral("Table: t.vra  Input Gain: 100  Fine Calib.: 10  Rec Shift: 0 %"), notifier);
        const QImage page = RenderPdfPage(path, 1, 100);
        ASSERT_FALSE(page.isNull()) << path.toStdString();
        // Through the Scaled column, right of its short texts.
        const BandsDown found = bandsDown(page, page.width() * 53 / 100);
        // Row 61 is white and the last on the page, so the frame is found below it and not
        // directly under a silver band.
        EXPECT_EQ(found.silverBands, 30) << path.toStdString();  // rows 2 to 60
        EXPECT_TRUE(found.frameBelow) << path.toStdString();
    }
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
}

TEST_F(TablePdfTest, PrinterThatCannotStartIsReported) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder "missing" is not created by the test, so the file cannot be opened.
    printer.setOutputFileName(folder.filePath("missing/table.pdf"));
    PrintTablePages(printer, table, 1, 2, QString(), notifier);
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith("The table could not be printed")) << notifier.warnings[0].toStdString();
}

}  // namespace
}  // namespace ws
