#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include <QImage>
#include <QPainter>

#include "common/QPainterCanvas.h"
#include "common/RecordingCanvas.h"

namespace ws {
namespace {

// Pixels of the real canvas follow the conventions the views' coordinates assume.
class QPainterCanvasTest : public ::testing::Test {
protected:
    QImage image = makeViewBitmap(40, 30);
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(QPainterCanvasTest, FillRectLeavesOutRightColumnAndBottomRow) {
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        canvas.brush.colour = Rgb(10, 20, 30);
        canvas.FillRect(0, 0, 40, 30);
        canvas.brush.colour = Rgb(255, 0, 0);
        canvas.FillRect(5, 5, 10, 8);
    }
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(at(9, 7), 0xFF0000u);
    EXPECT_EQ(at(10, 7), 0x0A141Eu);
    EXPECT_EQ(at(9, 8), 0x0A141Eu);
}

TEST_F(QPainterCanvasTest, LineToLeavesOutItsEndPoint) {
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        canvas.brush.colour = kBlack;
        canvas.FillRect(0, 0, 40, 30);
        canvas.pen.colour = Rgb(0, 255, 0);
        canvas.MoveTo(2, 3);
        canvas.LineTo(12, 3);
        canvas.MoveTo(20, 0);
        canvas.LineTo(30, 10);
    }
    EXPECT_EQ(at(2, 3), 0x00FF00u);
    EXPECT_EQ(at(11, 3), 0x00FF00u);
    EXPECT_EQ(at(12, 3), 0u);
    EXPECT_EQ(at(20, 0), 0x00FF00u);
    EXPECT_EQ(at(29, 9), 0x00FF00u);
    EXPECT_EQ(at(30, 10), 0u);
}

TEST_F(QPainterCanvasTest, RowAndColumnLinesInEveryDirectionLeaveOutTheirEndPoint) {
    const struct {
        int x0, y0, x1, y1;
    } lines[] = {{5, 4, 15, 4}, {15, 6, 5, 6}, {20, 2, 20, 12}, {22, 12, 22, 2}};
    for (const auto& l : lines) {
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter);
            canvas.brush.colour = kBlack;
            canvas.FillRect(0, 0, 40, 30);
            canvas.pen.colour = Rgb(0, 255, 0);
            canvas.MoveTo(l.x0, l.y0);
            canvas.LineTo(l.x1, l.y1);
        }
        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) lit += at(x, y) == 0x00FF00u;
        EXPECT_EQ(lit, 10) << l.x0 << "," << l.y0;
        EXPECT_EQ(at(l.x0, l.y0), 0x00FF00u) << l.x0 << "," << l.y0;
        EXPECT_EQ(at(l.x1, l.y1), 0u) << l.x0 << "," << l.y0;
    }
}

TEST_F(QPainterCanvasTest, TextOutFillsItsBoxWithASolidBrushAndFrameRectUsesTheBrush) {
    int width = 0, height = 0;
    {
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        canvas.brush.colour = kBlack;
        canvas.FillRect(0, 0, 40, 30);
        canvas.brush.colour = Rgb(0, 0, 255);
        canvas.font.pointSize = 8;
        canvas.font.colour = kWhite;
        canvas.TextOut(1, 1, QStringLiteral("."));
        width = canvas.TextWidth(QStringLiteral("."));
        height = canvas.TextHeight(QStringLiteral("."));
        canvas.brush.colour = Rgb(255, 255, 0);
        canvas.FrameRect(20, 15, 30, 25);
    }
    EXPECT_EQ(height, 13);  // 8 points at 96 dots per inch, with the font's line spacing
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    EXPECT_EQ(at(width, height), 0x0000FFu);
    EXPECT_EQ(at(width + 1, 1), 0u);
    EXPECT_EQ(at(20, 15), 0xFFFF00u);
    EXPECT_EQ(at(29, 24), 0xFFFF00u);
    EXPECT_EQ(at(25, 20), 0u);
    EXPECT_EQ(at(30, 25), 0u);
}

TEST(RecordingCanvas, RecordsOperationsWithStateAndFixedMetrics) {
    RecordingCanvas canvas;
    canvas.font.pointSize = 10;
    canvas.pen.colour = Rgb(1, 2, 3);
    canvas.MoveTo(1, 2);
    canvas.LineTo(5, 6);
    canvas.TextOut(3, 4, QStringLiteral("abc"));
    ASSERT_EQ(canvas.ops().size(), 3u);
    const auto line = canvas.opsOf(RecordingCanvas::Kind::LineTo).at(0);
    EXPECT_EQ(line.x1, 1);
    EXPECT_EQ(line.y2, 6);
    EXPECT_EQ(line.pen.colour, Rgb(1, 2, 3));
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("abc")), 30);
    EXPECT_EQ(canvas.TextHeight(QStringLiteral("abc")), 20);
    EXPECT_EQ(canvas.texts(), std::vector<QString>{QStringLiteral("abc")});
}

}  // namespace
}  // namespace ws
