// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/PrintTestSupport.h"
#include "tests/QtPrinters.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include "common/Arithmetic.h"
#include "common/RecordingCanvas.h"
#include "graph/GraphPrinting.h"
#include "graph/GraphScheme.h"
#include "app/QtGraphPrinting.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

using Kind = RecordingCanvas::Kind;
using Op = RecordingCanvas::Op;

// Checks the printed graph page at two levels. The first tests draw a 4800 x 6800 page into a
// RecordingCanvas and compare the recorded operations with positions worked out by hand. The later
// ones, on a fixture derived from this one, send the page through a QPrinter into PDF files and
// drive the print dialog. Printing overwrites the GraphGeometry it is given with the layout of the
// page, so tests read the layout there. SetUp resets the state after editing the table, so a flag
// found raised later was raised by the test itself.
class GraphPrintingTest : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    GraphGeometry geometry;
    RecordingCanvas canvas;
    // The third value, the conditions text, is empty, so the date stays the last text on the page.
    const PrintDate printed{"02/03/25", "14:05:06", QString()};

    void SetUp() override {
        table.resetToDefault();
        table.setCell(ColScaled, 30, "14.2");
        table.setCell(ColDistort, 30, "1.5");
        state = MeasurementState{};
    }
    void printPage() { PrintGraphPage(canvas, 4800, 6800, 766, 341, table, geometry, printed); }
};

// Worked through: the top margin and the gap are 5 % of the height (340), the left margin 10 % of
// the width (480), and the graph takes 80 % of the width (3840). Its height keeps the aspect of
// the screen, 3840 x 341 / 766 = 1709.4, so 1709. It starts at top plus gap, 680.
TEST_F(GraphPrintingTest, PageMeasuresFollowThePrintableAreaAndTheScreenAspect) {
    const GraphPageLayout page = ComputeGraphPage(4800, 6800, 766, 341);
    EXPECT_EQ(page.top, 340);
    EXPECT_EQ(page.gap, 340);
    EXPECT_EQ(page.left, 480);
    EXPECT_EQ(page.width, 3840);
    EXPECT_EQ(page.height, 1709);
    EXPECT_EQ(page.Y, 680);
    // A view without width has no aspect to follow, and the height comes out as 0 rather than from
    // a division by zero.
    EXPECT_EQ(ComputeGraphPage(4800, 6800, 0, 341).height, 0);
}

TEST_F(GraphPrintingTest, GraphOnThePageInThePrintScheme) {
    printPage();
    // The plot spans 608 to 4235 across and 722 to 2276 down, which leaves 3627 units for 91
    // columns and 1554 for 26 rows.
    EXPECT_DOUBLE_EQ(geometry.ColPitch, 3627.0 / 91);
    EXPECT_DOUBLE_EQ(geometry.RowPitch, 1554.0 / 26);
    EXPECT_EQ(geometry.OriginX, 608);
    EXPECT_EQ(geometry.AxisY, 2276);
    EXPECT_EQ(geometry.PlotTop, 722);
    EXPECT_EQ(geometry.PlotRight, 4235);
    EXPECT_EQ(geometry.LabelFontSize, 8);
    EXPECT_EQ(geometry.TitleFontSize, 10);

    const auto fills = canvas.opsOf(Kind::FillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(std::vector<int>({fills[0].x1, fills[0].y1, fills[0].x2, fills[0].y2}),
              std::vector<int>({480, 680, 4320, 2389}));
    EXPECT_EQ(fills[0].brush.colour, kWhite);

    const auto ellipses = canvas.opsOf(Kind::Ellipse);
    // Four curves of 91 dots. White marks a selected tonewheel, so a white dot here would mean
    // that a selection had reached the paper.
    ASSERT_EQ(ellipses.size(), 4u * 91);
    EXPECT_EQ(ellipses.front().x2 - ellipses.front().x1, 40);
    EXPECT_EQ(ellipses.back().x2 - ellipses.back().x1, 38);
    for (const Op& e : ellipses) ASSERT_NE(e.brush.colour, kWhite);
    // This grey is the screen scheme's colour for ordinary grid lines and must not turn up in
    // print.
    for (const Op& op : canvas.opsOf(Kind::LineTo)) ASSERT_NE(op.pen.colour, Rgb(64, 64, 64));

    const auto texts = canvas.opsOf(Kind::TextOut);
    ASSERT_GE(texts.size(), 29u);
    // Text 0 is the page title. The graph's own texts follow it: 25 numbers in 8 points at 1 to
    // 25, then the two axis titles in 10 points at 26 and 27.
    for (size_t i = 1; i < 28; ++i) {
        EXPECT_EQ(texts[i].font.face, "Arial") << i;
        EXPECT_EQ(texts[i].font.pointSize, i < 26 ? 8 : 10) << i;
    }
    EXPECT_EQ(texts[26].text, "TG Level (mV)");
}

TEST_F(GraphPrintingTest, TitleFrameLegendAndDateLine) {
    printPage();
    const auto texts = canvas.opsOf(Kind::TextOut);
    const Op& title = texts.front();
    EXPECT_EQ(title.text, "Lindqvark Wheelsight Graph");
    EXPECT_EQ(std::pair(title.x1, title.y1), std::pair(480, 340));
    EXPECT_EQ(title.font, (Canvas::Font{"Arial", 12, false, kBlack}));
    EXPECT_EQ(title.brush.colour, kWhite);

    const auto frames = canvas.opsOf(Kind::FrameRect);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(std::vector<int>({frames[0].x1, frames[0].y1, frames[0].x2, frames[0].y2}),
              std::vector<int>({480, 680, 4320, 2389}));
    // Eleven operations follow the frame, a square and a text for each of five legend entries and
    // then the date, which makes the frame twelfth from the end.
    EXPECT_EQ(frames[0].brush.colour, kBlack);
    // The frame comes after the graph, so the graph's background does not cover it.
    EXPECT_EQ(canvas.ops()[canvas.ops().size() - 12].kind, Kind::FrameRect);

    // Recording metrics: 10-point text is 20 high, so squares of 24, text 36 to the right and
    // 3 down, lines 36 apart from y = 2389 + 340.
    const struct {
        Rgb colour;
        const char* text;
    } legend[] = {
        {Rgb(240, 240, 240), "Pedal Range (Complex Tonewheels), Level x 10"},
        {Rgb(32, 178, 170), "Factory Generator Alignment"},
        {Rgb(208, 144, 0), "Reference Generator"},
        {Rgb(0, 128, 0), "Measured Generator"},
        {Rgb(148, 0, 211), "Measured Generator, % Total Harmonic Distortion (THD)"},
    };
    const auto squares = canvas.opsOf(Kind::Rectangle);
    ASSERT_EQ(squares.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const Op& square = squares[static_cast<size_t>(i)];
        // The last six texts are the five legend entries and the date.
        const Op& text = texts[texts.size() - 6 + static_cast<size_t>(i)];
        const int y = 2729 + 36 * i;
        EXPECT_EQ(std::vector<int>({square.x1, square.y1, square.x2, square.y2}), std::vector<int>({480, y, 504, y + 24}))
            << i;
        EXPECT_EQ(square.brush.colour, legend[i].colour) << i;
        EXPECT_EQ(square.pen.colour, kBlack) << i;
        EXPECT_EQ(square.pen.width, 2) << i;
        EXPECT_EQ(text.text, QString::fromLatin1(legend[i].text)) << i;
        EXPECT_EQ(std::pair(text.x1, text.y1), std::pair(516, y + 3)) << i;
        EXPECT_EQ(text.brush.colour, kWhite) << i;
        EXPECT_EQ(text.font, (Canvas::Font{"Arial", 10, false, kBlack})) << i;
    }
    // One line step (1.5 text heights of "ABC" at 10 points) below the legend.
    const Op& date = texts.back();
    EXPECT_EQ(date.text, "Print Date: 02/03/25  Time: 14:05:06");
    EXPECT_EQ(std::pair(date.x1, date.y1), std::pair(480, 2729 + 5 * 36 + 30));
    EXPECT_EQ(date.font, (Canvas::Font{"Arial", 10, false, kBlack}));
}

// The conditions line is the page's last text, one line step under the date.
TEST_F(GraphPrintingTest, ConditionsLineUnderTheDate) {
    PrintDate withConditions = printed;
    withConditions.conditions = "Table: gen.vra  Input Gain: 100  Fine Calib.: 10  Rec Shift: 0 %";
    PrintGraphPage(canvas, 4800, 6800, 766, 341, table, geometry, withConditions);
    const auto texts = canvas.opsOf(Kind::TextOut);
    ASSERT_GE(texts.size(), 2u);
    const Op& date = texts[texts.size() - 2];
    const Op& conditions = texts.back();
    EXPECT_EQ(date.text, "Print Date: 02/03/25  Time: 14:05:06");
    EXPECT_EQ(conditions.text, withConditions.conditions);
    EXPECT_EQ(std::pair(conditions.x1, conditions.y1), std::pair(480, date.y1 + 30));
    EXPECT_EQ(conditions.font, (Canvas::Font{"Arial", 10, false, kBlack}));
}

// The entry moves y on through its reference parameter, from 100 by 1.5 x 48 to 172, so that calls
// can be stacked. Square and text offsets follow the height of the current font.
TEST_F(GraphPrintingTest, LegendEntryAdvancesByOneAndAHalfSquares) {
    canvas.font.pointSize = 20;  // text 40 high: square 48, text at 72 and 6 down
    canvas.brush.colour = Rgb(1, 2, 3);
    int y = 100;
    DrawLegendEntry(canvas, 50, y, Rgb(9, 9, 9), "x");
    EXPECT_EQ(y, 172);
    const Op& square = canvas.ops()[0];
    EXPECT_EQ(std::vector<int>({square.x1, square.y1, square.x2, square.y2}), std::vector<int>({50, 100, 98, 148}));
    EXPECT_EQ(square.brush.colour, Rgb(9, 9, 9));
    EXPECT_EQ(std::pair(canvas.ops()[1].x1, canvas.ops()[1].y1), std::pair(122, 106));
    // The text has the brush set before the call, so the colour of the square must not stay behind
    // in the canvas.
    EXPECT_EQ(canvas.ops()[1].brush.colour, Rgb(1, 2, 3));
}

// Adds a folder that is deleted together with its PDF files, and a notifier that collects warnings
// for the test to inspect.
class GraphPdfTest : public GraphPrintingTest {
protected:
    QTemporaryDir folder;
    RecordingNotifier notifier;
};

TEST_F(GraphPdfTest, PrintsOnePageToAPdfFileAndLeavesThePageLayout) {
    ASSERT_TRUE(folder.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("graph.pdf"));
    PrintGraphTo(printer, table, geometry, QSize(766, 341), QString(), notifier);
    EXPECT_TRUE(notifier.warnings.isEmpty()) << notifier.warnings.join("; ").toStdString();
    EXPECT_EQ(PdfPageCount(folder.filePath("graph.pdf")), 1);
    EXPECT_EQ(printer.docName(), "Lindqvark Wheelsight Graph");
    // The layout left behind is that of the page: a tenth of the printer's width plus a thirtieth
    // of the graph's width, in integer division. For a width of 4800 that is 480 + 3840 / 30 =
    // 608.
    EXPECT_EQ(geometry.OriginX, Round(printer.width() * 0.1) + Round(printer.width() * 0.8) / 30);
}

TEST_F(GraphPdfTest, PrinterThatCannotStartIsReported) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The subfolder is never created, so the output file cannot be opened and printing fails at
    // its start.
    printer.setOutputFileName(folder.filePath("missing/graph.pdf"));
    PrintGraphTo(printer, table, geometry, QSize(766, 341), QString(), notifier);
    ASSERT_EQ(notifier.warnings.size(), 1);
    EXPECT_TRUE(notifier.warnings[0].startsWith("The graph could not be printed")) << notifier.warnings[0].toStdString();
}

TEST_F(GraphPdfTest, CancelledDialogPrintsNothingAndRestartsTheTimer) {
    QTimer timerRefresh;
    // Setting an interval does not start a QTimer, so an active timer afterwards was started by
    // the click handler.
    timerRefresh.setInterval(60);
    const GraphGeometry before = geometry;
    WhenPrintDialogOpens([](QPrintDialog& dialog) { dialog.reject(); });
    PrintGraph1Click(nullptr, table, geometry, QSize(766, 341), QString(), timerRefresh, notifier, state);
    EXPECT_TRUE(timerRefresh.isActive());
    EXPECT_FALSE(state.RescalePending);
    EXPECT_EQ(geometry.OriginX, before.OriginX);
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

TEST_F(GraphPdfTest, AcceptedDialogPrintsRaisesRescaleAndRestartsTheTimer) {
    QTimer timerRefresh;
    timerRefresh.setInterval(60);
    // The answer to the dialog is registered before the click.
    WhenPrintDialogOpens([this](QPrintDialog& dialog) { AcceptToPdf(dialog, folder.filePath("dialog.pdf")); });
    PrintGraph1Click(nullptr, table, geometry, QSize(766, 341), QString(), timerRefresh, notifier, state);
    EXPECT_TRUE(timerRefresh.isActive());
    // The raised flag makes the next acquisition tick rewrite the Scaled column and redraw the
    // graph.
    EXPECT_TRUE(state.RescalePending);
    EXPECT_EQ(PdfPageCount(folder.filePath("dialog.pdf")), 1);
    EXPECT_TRUE(notifier.warnings.isEmpty());
}

}  // namespace
}  // namespace ws
