// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include "common/Canvas.h"

class QImage;
class QPaintDevice;

namespace ws {

class DrawnRows;

// Draws on a QPainter (an image or a printer page) with antialiasing off, so a pixel is a pixel.
class QPainterCanvas final : public Canvas {
public:
    // Paints on an active painter owned by the caller (a printer page between newPage calls).
    // The painter's clipping and transformation are taken as they are now: the caller leaves
    // them alone while the canvas is in use. Every area drawn on is added to drawn, if given.
    explicit QPainterCanvas(QPainter& painter, DrawnRows* drawn = nullptr);

    void FillRect(int l, int t, int r, int b) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int l, int t, int r, int b) override;
    void Rectangle(int l, int t, int r, int b) override;
    void FrameRect(int l, int t, int r, int b) override;
    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void SetScale(double factor) override;

private:
    struct TextBox {
        int width = 0;
        int height = 0;
    };
    void applyPen();
    void applyFont();
    QFont qfont() const;
    TextBox measure(const QString& text);
    // Fills area with an opaque colour: written straight into the image when that paints the
    // same pixels as the painter would, which makes the many small runs of a trace cheap.
    void fillPixels(const QRect& area, QRgb colour);
    void findDirectPixels();
    // Reports an area the painter draws on.
    void drawnOn(const QRect& area);

    QPainter& painter_;
    DrawnRows* drawn_;
    // The image's first row and the part of it that may be written directly; null when
    // drawing has to go through the painter (a printer, a scale, a clip other than a rectangle).
    uchar* directBits_ = nullptr;
    qsizetype directStride_ = 0;
    QRect directArea_;
    QPoint current_;
    Font appliedFont_;
    bool fontApplied_ = false;
};

// An off-screen view bitmap: RGB32 at 96 dots per inch, so 8 points are 11 pixels as on screen.
// width and height are the view's own pixels, in which it is drawn; on a screen that scales,
// the image holds pixelRatio times as many in each direction, so that lines and texts come out
// sharp there instead of enlarged.
QImage makeViewBitmap(int width, int height, qreal pixelRatio = 1.0);
// The size of a view bitmap in the view's own pixels.
QSize ViewSize(const QImage& bitmap);
// area (in the view's own pixels) in the bitmap's pixels.
QRectF ImageArea(const QImage& bitmap, const QRect& area);

}  // namespace ws
