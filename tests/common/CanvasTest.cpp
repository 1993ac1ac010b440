// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Made anew for each test, as gtest builds a fixture object per test. Valid pixels are x 0 to
    // 39 and y 0 to 29.
    QImage image = makeViewBitmap(40, 30);
    // The mask drops the top byte, which holds no colour, so results compare directly with
    // 0xRRGGBB numbers.
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

// Right and bottom are exclusive: FillRect(5, 5, 10, 8) covers x 5 to 9 and y 5 to 7, which is 15
// pixels.
TEST_F(QPainterCanvasTest, FillRectLeavesOutRightColumnAndBottomRow) {
    {
        // The inner block ends the painter before at() reads the image. The canvas is declared
        // after the painter it refers to, so it is destroyed first.
        QPainter painter(&image);
        QPainterCanvas canvas(painter);
        canvas.brush.colour = Rgb(10, 20, 30);
        canvas.FillRect(0, 0, 40, 30);
        canvas.brush.colour = Rgb(255, 0, 0);
        canvas.FillRect(5, 5, 10, 8);
    }
    EXPECT_EQ(at(5, 5), 0xFF0000u);
    EXPECT_EQ(at(9, 7), 0xFF0000u);
    // One column to the right, and below it one row further down, the first fill's Rgb(10, 20, 30)
    // must still be there.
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
        // An exact diagonal: ten steps from (20, 0), so (29, 9) is the last pixel lit and (30, 10)
        // stays black.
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
    // Right, left, down and up. The ends are 10 apart in each, so a line that has its start but
    // not its end lights exactly 10 pixels.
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
        // Counting over the whole image also catches a stray pixel beside the line or beyond its
        // end, which checking the two ends alone would miss.
        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) lit += at(x, y) == 0x00FF00u;
        EXPECT_EQ(lit, 10) << l.x0 << "," << l.y0;
        EXPECT_EQ(at(l.x0, l.y0), 0x00FF00u) << l.x0 << "," << l.y0;
        EXPECT_EQ(at(l.x1, l.y1), 0u) << l.x0 << "," << l.y0;
    }
}

// Slanted lines in all octants cover exactly the pixels of a plain Bresenham walk from the
// start point, end point excluded.
TEST_F(QPainterCanvasTest, SlantedLinesCoverTheBresenhamPixelsWithoutTheEndPoint) {
    // Four lines, each followed by its reverse, which together reach all eight octants. The
    // reverse is a case of its own: the walk starts at the other end, so it may settle ties
    // differently and it leaves out a different pixel.
    const QPoint lines[][2] = {{{2, 2}, {30, 9}},  {{30, 9}, {2, 2}},  {{5, 1}, {9, 28}}, {{9, 28}, {5, 1}},
                               {{3, 25}, {35, 20}}, {{35, 20}, {3, 25}}, {{20, 3}, {17, 27}}, {{17, 27}, {20, 3}}};
    for (const auto& line : lines) {
        QImage expected = makeViewBitmap(40, 30);
        expected.fill(Qt::black);
        int x0 = line[0].x(), y0 = line[0].y();
        const int x1 = line[1].x(), y1 = line[1].y();
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        // The error term decides which way to step. From (2, 2) to (30, 9), dx is 28, dy is -7 and
        // err starts at 21. The first e2 is 42, so only x moves, to (3, 2), and err drops to 14.
        // The next e2 is 28, which passes both tests, so x and y move together to (4, 3).
        int err = dx + dy;
        // The test comes before the pixel is set, so the walk stops on the end point without
        // lighting it.
        while (x0 != x1 || y0 != y1) {
            expected.setPixel(x0, y0, qRgb(0, 255, 0));
            // Taken once for both tests below: the first may change err, and the second must still
            // judge by the old value.
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x0 += sx; }
            if (e2 <= dx) { err += dx; y0 += sy; }
        }
        // The fixture's image is reused for all the lines, so the previous one has to be wiped
        // before the comparison.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter);
            canvas.pen.colour = Rgb(0, 255, 0);
            canvas.MoveTo(line[0].x(), line[0].y());
            canvas.LineTo(line[1].x(), line[1].y());
        }
        EXPECT_EQ(image, expected) << "line from " << line[0].x() << "," << line[0].y();
    }
}

// Lines and fills reaching past the image or a clip rectangle light only the pixels inside both,
// whether they are written straight into the image (a rectangle clip) or go through the painter
// (a clip of two rectangles, the same pixels).
TEST_F(QPainterCanvasTest, DrawingStopsAtTheImageEdgeAndAtTheClip) {
    // QRect takes a width and a height here, so the clip covers x 6 to 30 and y 4 to 23.
    const QRect clip(6, 4, 25, 20);
    const auto draw = [](QImage& on, const QRegion& region) {
        on.fill(Qt::black);
        QPainter painter(&on);
        painter.setClipRegion(region);
        QPainterCanvas canvas(painter);
        canvas.pen.colour = Rgb(0, 255, 0);
        // Both ends lie outside the image. The pixels inside must be those of the whole line, not
        // of a line started again at the edge, which could have another slope.
        canvas.MoveTo(-10, -7);
        canvas.LineTo(55, 41);
        canvas.MoveTo(38, -3);
        canvas.LineTo(1, 33);
        canvas.MoveTo(-4, 12);
        canvas.LineTo(60, 12);
        canvas.brush.colour = Rgb(255, 0, 0);
        // Within the clip this leaves x 28 to 30 and y 20 to 23. Of the frame below, only parts of
        // its right column (x 8) and bottom row (y 8) are inside.
        canvas.FillRect(28, 20, 50, 50);
        canvas.FrameRect(-2, -2, 9, 9);
    };
    QImage direct = makeViewBitmap(40, 30), painted = makeViewBitmap(40, 30);
    draw(direct, QRegion(clip));
    // The same rectangle as two halves: the painter does the drawing.
    draw(painted, QRegion(clip.adjusted(0, 0, 0, -10)) + QRegion(clip.adjusted(0, 10, 0, 0)));
    EXPECT_EQ(direct, painted);
    int litOutside = 0, lit = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool on = (direct.pixel(x, y) & 0xFFFFFF) != 0;
            lit += on;
            litOutside += on && !clip.contains(x, y);
        }
    EXPECT_EQ(litOutside, 0);
    // Guards against two black images passing as equal. The row line alone gives 25 lit pixels
    // inside the clip, and the slanted lines and the fill add the rest.
    EXPECT_GT(lit, 60);
    EXPECT_EQ(direct.pixel(29, 23) & 0xFFFFFF, 0xFF0000u);  // the fill's corner inside the clip
    EXPECT_EQ(direct.pixel(10, 12) & 0xFFFFFF, 0x00FF00u);  // the row line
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
        // Measured while the 8 point font is still set, because the expected edges of the box
        // below depend on it.
        width = canvas.TextWidth(QStringLiteral("."));
        height = canvas.TextHeight(QStringLiteral("."));
        canvas.brush.colour = Rgb(255, 255, 0);
        canvas.FrameRect(20, 15, 30, 25);
    }
    EXPECT_EQ(height, 13);  // 8 points at 96 dots per inch, with the font's line spacing
    EXPECT_EQ(at(1, 1), 0x0000FFu);
    // The box starts at (1, 1), so its last pixel is (width, height) and column width + 1 is the
    // first one outside.
    EXPECT_EQ(at(width, height), 0x0000FFu);
    EXPECT_EQ(at(width + 1, 1), 0u);
    // The frame runs along x 20 and 29 and y 15 and 24, one pixel thick. Its inside stays black,
    // and the corner (30, 25) is exclusive as in FillRect.
    EXPECT_EQ(at(20, 15), 0xFFFF00u);
    EXPECT_EQ(at(29, 24), 0xFFFF00u);
    EXPECT_EQ(at(25, 20), 0u);
    EXPECT_EQ(at(30, 25), 0u);
}

// Texts on images are shaped once and kept; they must look exactly as text drawn afresh, in
// every face, size and weight the views use, also when the same text comes again.
TEST_F(QPainterCanvasTest, KeptTextDrawsTheSamePixelsAsTextDrawnAfresh) {
    QImage wide = makeViewBitmap(200, 40), expected = makeViewBitmap(200, 40);
    // An empty face means the default family. The last row repeats the first after other sizes,
    // weights and faces were drawn, so a kept text returned for the wrong font would show.
    const struct {
        const char* face;
        int size;
        bool bold;
        const char* text;
    } texts[] = {{"", 8, false, "-60 dB"}, {"", 10, false, "441.4 Hz"}, {"", 10, true, "1 Oct/div"},
                 {"Arial", 12, false, "TG Level (mV)"}, {"", 8, false, "-60 dB"}};
    for (const auto& t : texts) {
        wide.fill(Qt::black);
        expected.fill(Qt::black);
        Canvas::Font font;
        font.face = QString::fromLatin1(t.face);
        font.pointSize = t.size;
        font.bold = t.bold;
        font.colour = Rgb(255, 255, 0);
        {
            QPainter painter(&wide);
            QPainterCanvas canvas(painter);
            canvas.font = font;
            canvas.brush.colour = Rgb(16, 16, 16);
            canvas.TextOut(3, 4, QString::fromLatin1(t.text));
        }
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            QFont qfont;
            if (*t.face) qfont.setFamily(font.face);
            qfont.setPointSize(t.size);
            qfont.setBold(t.bold);
            painter.setFont(qfont);
            // Measured for the image, since its dots per inch turn the point size into pixels.
            const QFontMetrics metrics(qfont, &expected);
            painter.fillRect(3, 4, metrics.horizontalAdvance(QString::fromLatin1(t.text)), metrics.height(), QColor(16, 16, 16));
            painter.setPen(QColor(255, 255, 0));
            // drawText places the baseline while TextOut takes the top left corner, hence the
            // added ascent.
            painter.drawText(3, 4 + metrics.ascent(), QString::fromLatin1(t.text));
        }
        EXPECT_EQ(wide, expected) << t.text;
    }
}

TEST(RecordingCanvas, RecordsOperationsWithStateAndFixedMetrics) {
    RecordingCanvas canvas;
    canvas.font.pointSize = 10;
    canvas.pen.colour = Rgb(1, 2, 3);
    canvas.MoveTo(1, 2);
    canvas.LineTo(5, 6);
    canvas.TextOut(3, 4, QStringLiteral("abc"));
    // Setting the font and the pen records nothing; only the three calls count.
    ASSERT_EQ(canvas.ops().size(), 3u);
    const auto line = canvas.opsOf(RecordingCanvas::Kind::LineTo).at(0);
    // A recorded line carries its start, taken from the MoveTo before it, as well as its own end.
    EXPECT_EQ(line.x1, 1);
    EXPECT_EQ(line.y2, 6);
    EXPECT_EQ(line.pen.colour, Rgb(1, 2, 3));
    // At size 10 the three characters count 10 each, whatever fonts are installed.
    EXPECT_EQ(canvas.TextWidth(QStringLiteral("abc")), 30);
    EXPECT_EQ(canvas.TextHeight(QStringLiteral("abc")), 20);
    EXPECT_EQ(canvas.texts(), std::vector<QString>{QStringLiteral("abc")});
}

}  // namespace
}  // namespace ws
