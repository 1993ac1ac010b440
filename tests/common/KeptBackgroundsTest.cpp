// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include <QImage>
#include <QPainter>
#include <functional>

#include "common/KeptBackgrounds.h"
#include "common/QPainterCanvas.h"

namespace ws {
namespace {

// A grid with a label, as under a view's trace.
QImage GridBackground(int width, int height, qreal ratio) {
    QImage image = makeViewBitmap(width, height, ratio);
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    canvas.brush = Canvas::Brush{Rgb(16, 16, 16), true};
    canvas.FillRect(0, 0, width, height);
    canvas.pen = Canvas::Pen{Rgb(64, 64, 64), 1};
    for (int x = 0; x < width; x += 7) {
        canvas.MoveTo(x, 0);
        canvas.LineTo(x, height);
    }
    for (int y = 0; y < height; y += 5) {
        canvas.MoveTo(0, y);
        canvas.LineTo(width, y);
    }
    canvas.font.colour = Rgb(255, 255, 0);
    canvas.TextOut(3, 2, QStringLiteral("1 Oct/div"));
    return image;
}

// Every kind of drawing a tick may put over the background; only the pixels it covered are put
// back at the next tick, and after each tick the image is the background with that tick's
// drawing alone, also when the background changes or someone else drew on the image, and on
// images that a screen's scale enlarges.
TEST(DrawingOverBackgroundTest, EveryTickShowsTheBackgroundWithThatTicksDrawingAlone) {
    for (const qreal ratio : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(ratio);
        constexpr int kWidth = 160, kHeight = 90;
        const QImage first = GridBackground(kWidth, kHeight, ratio);
        QImage second = GridBackground(kWidth, kHeight, ratio);
        second.fill(qRgb(0, 40, 0));
        using Drawing = std::function<void(Canvas&)>;
        const auto trace = [](int lift) {
            return [lift](Canvas& canvas) {
                canvas.pen = Canvas::Pen{Rgb(0, 255, 0), 1};
                canvas.MoveTo(0, 60 - lift);
                for (int x = 4; x < 170; x += 4) canvas.LineTo(x, 60 - lift + (x / 4 % 5) * 3);
            };
        };
        const Drawing marker = [](Canvas& canvas) {
            canvas.brush = Canvas::Brush{Rgb(16, 16, 16), false};
            canvas.font.colour = Rgb(255, 0, 0);
            canvas.TextOut(100, 10, QStringLiteral("88.8%"));
            canvas.pen = Canvas::Pen{Rgb(255, 255, 255), 3};
            canvas.MoveTo(95, 30);
            canvas.LineTo(120, 41);
            canvas.brush = Canvas::Brush{Rgb(0, 0, 255), true};
            canvas.Ellipse(20, 20, 31, 31);
            canvas.Rectangle(140, 70, 150, 80);
        };
        const struct {
            const QImage* background;
            Drawing drawing;
            bool touchedBetween;
        } ticks[] = {{&first, trace(0), false}, {&first, marker, false}, {&first, trace(20), false},
                     {&first, trace(21), false}, {&second, trace(21), false}, {&second, marker, false},
                     {&first, trace(5), false},  {&first, marker, true},      {&first, trace(0), false}};
        QImage bitmap = makeViewBitmap(kWidth, kHeight, ratio);
        DrawingOverBackground screen(bitmap);
        int tick = 0;
        for (const auto& t : ticks) {
            if (t.touchedBetween) {
                QPainter painter(&bitmap);
                painter.fillRect(0, 0, kWidth, kHeight, Qt::magenta);
            }
            screen.draw(*t.background, t.drawing);
            QImage expected = t.background->copy();
            {
                QPainter painter(&expected);
                QPainterCanvas canvas(painter);
                t.drawing(canvas);
            }
            ASSERT_EQ(bitmap, expected) << "tick " << tick;
            ++tick;
        }
    }
}

}  // namespace
}  // namespace ws
