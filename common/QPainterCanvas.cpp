// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/QPainterCanvas.h"

#include "common/KeptBackgrounds.h"
#include "common/ShapedText.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <algorithm>
#include <cstdlib>

namespace ws {

// Draws lines, boxes and text through a QPainter, and makes the off-screen bitmaps that views are
// drawn into. Opaque rectangles, and the lines broken down into them, meet in fillPixels, which
// writes straight into the image's memory when findDirectPixels has found that possible and
// otherwise goes through the painter. Pen, brush and font are read at the moment of each call, and
// MoveTo and LineTo share the current point. Drawing calls also report the area they touch to the
// DrawnRows object, if there is one. Boxes leave out their right and bottom edges.
QImage makeViewBitmap(int width, int height, qreal pixelRatio) {
    // Rounded to whole pixels: 101 wide at a ratio of 1.5 is 151.5, so 152. ViewSize gets back 101
    // from 152 / 1.5 = 101.33.
    QImage image(qRound(width * pixelRatio), qRound(height * pixelRatio), QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::black);
    return image;
}

QSize ViewSize(const QImage& bitmap) { return bitmap.deviceIndependentSize().toSize(); }

QRectF ImageArea(const QImage& bitmap, const QRect& area) {
    const qreal ratio = bitmap.devicePixelRatio();
    return QRectF(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio);
}

QPainterCanvas::QPainterCanvas(QPainter& painter, DrawnRows* drawn) : painter_(painter), drawn_(drawn) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    findDirectPixels();
}

// Decides whether fillPixels may bypass the painter. It must run again whenever the transformation
// changes, as a stale answer would put pixels in the wrong place.
void QPainterCanvas::findDirectPixels() {
    directBits_ = nullptr;
    QPaintDevice* device = painter_.device();
    if (device == nullptr || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    // Direct writing needs one QRgb per pixel and view coordinates equal to image pixels.
    if (image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0) return;
    if (!painter_.combinedTransform().isIdentity() || painter_.compositionMode() != QPainter::CompositionMode_SourceOver)
        return;
    QRect area = image->rect();
    if (painter_.hasClipping()) {
        const QRegion clip = painter_.clipRegion();
        // directArea_ is a single rectangle, so a clip made of several is left to the painter.
        if (clip.rectCount() > 1) return;
        area &= clip.boundingRect();
    }
    // The painter writes into the image's buffer as it is, shared or not; so do we.
    directBits_ = const_cast<uchar*>(image->constBits());
    directStride_ = image->bytesPerLine();
    directArea_ = area;
}

void QPainterCanvas::drawnOn(const QRect& area) {
    if (drawn_ != nullptr) drawn_->add(area);
}

void QPainterCanvas::fillPixels(const QRect& area, QRgb colour) {
    drawnOn(area);
    if (directBits_ == nullptr) {
        painter_.fillRect(area, QColor::fromRgb(colour));
        return;
    }
    // The painter would clip by itself; direct writing must, or it would run outside the image's
    // memory.
    const QRect inside = area & directArea_;
    if (inside.isEmpty()) return;
    const QRgb pixel = colour | 0xFF000000u;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The stride counts bytes, so the row offset is added before the cast to QRgb.
        auto* row = reinterpret_cast<QRgb*>(directBits_ + y * directStride_);
        // QRect::right() is the last column inside, hence the + 1 for std::fill's open end.
        std::fill(row + inside.left(), row + inside.right() + 1, pixel);
    }
}

QFont QPainterCanvas::qfont() const {
    QFont f;
    if (!font.face.isEmpty()) f.setFamily(font.face);
    // Qt accepts only point sizes above zero.
    f.setPointSize(font.pointSize > 0 ? font.pointSize : 1);
    f.setBold(font.bold);
    return f;
}

void QPainterCanvas::applyFont() {
    // Relies on nothing else setting the painter's font while the canvas is in use; otherwise the
    // remembered font would no longer be the one applied.
    if (fontApplied_ && appliedFont_ == font) return;
    painter_.setFont(qfont());
    appliedFont_ = font;
    fontApplied_ = true;
}

void QPainterCanvas::applyPen() {
    QPen p(pen.colour.toQColor());
    p.setWidth(pen.width > 1 ? pen.width : 0);  // 0: a cosmetic one-pixel pen
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(p);
}

void QPainterCanvas::FillRect(int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    fillPixels(QRect(l, t, r - l, b - t), brush.colour.toQColor().rgb());
}

void QPainterCanvas::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void QPainterCanvas::LineTo(int x, int y) {
    const QPoint from = current_;
    // Moved before any return, so that the next LineTo starts here whichever branch draws this
    // one.
    current_ = QPoint(x, y);
    if (from == current_) return;
    if (pen.width > 1) {
        applyPen();
        painter_.drawLine(from, current_);
        drawnOn(QRect(from, current_).normalized().adjusted(-pen.width, -pen.width, pen.width, pen.width));
        return;
    }
    if (from.y() == y || from.x() == x) {
        // Along a row or a column: one rectangle of the same pixels as the walk below, without
        // the end point, and much cheaper (grid lines are most of a view's lines).
        const int left = from.x() <= x ? from.x() : x + 1;
        // Going up from y 10 to 6 gives top 7 and height 4: rows 7 to 10, with the start drawn and
        // the end point left out.
        const int top = from.y() <= y ? from.y() : y + 1;
        const int width = from.y() == y ? std::abs(x - from.x()) : 1;
        const int height = from.x() == x ? std::abs(y - from.y()) : 1;
        fillPixels(QRect(left, top, width, height), pen.colour.toQColor().rgb());
        return;
    }
    // Walk the line pixel by pixel (Bresenham) so the end point is left out exactly as the
    // views' coordinates assume; consecutive pixels of one row or column go out as one rectangle.
    int x0 = from.x(), y0 = from.y();
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    const bool steep = -dy > dx;  // runs are columns when steep, rows otherwise
    const QRgb colour = pen.colour.toQColor().rgb();
    int err = dx + dy;
    int runX = x0, runY = y0, runLength = 0;
    // Fills the run gathered so far. A run starts at (runX, runY) and may grow towards smaller
    // coordinates: 3 pixels upwards from row 10 cover rows 8 to 10, so the top is 10 - 3 + 1 = 8.
    const auto flush = [&] {
        if (runLength == 0) return;
        if (steep)
            fillPixels(QRect(runX, sy > 0 ? runY : runY - runLength + 1, 1, runLength), colour);
        else
            fillPixels(QRect(sx > 0 ? runX : runX - runLength + 1, runY, runLength, 1), colour);
    };
    // From (0,0) to (4,2) the runs are column 0 in row 0, columns 1 and 2 in row 1, and column 3
    // in row 2; (4,2) itself is not drawn.
    while (x0 != x || y0 != y) {
        if ((steep && x0 != runX) || (!steep && y0 != runY)) {
            flush();
            runX = x0;
            runY = y0;
            runLength = 0;
        }
        ++runLength;
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x0 += sx; }
        if (e2 <= dx) { err += dx; y0 += sy; }
    }
    // The loop flushes only when a new run begins, so the last one is still pending.
    flush();
}

void QPainterCanvas::Ellipse(int l, int t, int r, int b) {
    applyPen();
    painter_.setBrush(brush.solid ? QBrush(brush.colour.toQColor()) : QBrush(Qt::NoBrush));
    // A one-pixel outline reaches one pixel beyond the QRect's size, so l 0 and r 10 need a width
    // of 9 to cover columns 0 to 9.
    painter_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    // Rectangle calls drawRect without setting a brush, so one left here would fill its inside.
    painter_.setBrush(Qt::NoBrush);
    drawnOn(QRect(l, t, r - l, b - t).adjusted(-pen.width, -pen.width, pen.width, pen.width));
}

void QPainterCanvas::Rectangle(int l, int t, int r, int b) {
    if (brush.solid) fillPixels(QRect(l, t, r - l, b - t), brush.colour.toQColor().rgb());
    applyPen();
    // A wide pen is centred on its line; moving the line inwards keeps the border inside the box.
    // With l 0, r 10 and width 3, the lines lie at 1 and 8 and cover 0 to 2 and 7 to 9.
    const int inset = pen.width > 1 ? pen.width / 2 : 0;
    painter_.drawRect(QRect(l + inset, t + inset, r - l - 1 - 2 * inset, b - t - 1 - 2 * inset));
    drawnOn(QRect(l, t, r - l, b - t).adjusted(-pen.width, -pen.width, pen.width, pen.width));
}

void QPainterCanvas::FrameRect(int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    const QRgb c = brush.colour.toQColor().rgb();
    fillPixels(QRect(l, t, r - l, 1), c);
    fillPixels(QRect(l, b - 1, r - l, 1), c);
    fillPixels(QRect(l, t, 1, b - t), c);
    fillPixels(QRect(r - 1, t, 1, b - t), c);
}

namespace {

// Shaped texts are kept for images only: printer pages are drawn once, at their own resolution.
bool isImage(const QPaintDevice* device) { return device != nullptr && device->devType() == QInternal::Image; }

}  // namespace

// Takes the same path as TextOut for the same device, so measured sizes match the background
// TextOut fills.
QPainterCanvas::TextBox QPainterCanvas::measure(const QString& text) {
    applyFont();
    if (isImage(painter_.device())) {
        const ShapedText& shaped = ShapedTextFor(text, painter_.font(), painter_.device());
        return TextBox{shaped.width, shaped.height};
    }
    const QFontMetrics metrics(painter_.font(), painter_.device());
    return TextBox{metrics.horizontalAdvance(text), metrics.height()};
}

void QPainterCanvas::TextOut(int x, int y, const QString& text) {
    applyFont();
    const QColor background = brush.colour.toQColor();
    if (isImage(painter_.device())) {
        const ShapedText& shaped = ShapedTextFor(text, painter_.font(), painter_.device());
        if (brush.solid) fillPixels(QRect(x, y, shaped.width, shaped.height), background.rgb());
        painter_.setPen(font.colour.toQColor());
        painter_.drawStaticText(x, y, shaped.text);
        // Glyphs may reach a little past their advance and line.
        drawnOn(QRect(x, y, shaped.width, shaped.height).adjusted(-2, -2, 2, 2));
        return;
    }
    const QFontMetrics metrics(painter_.font(), painter_.device());
    if (brush.solid) painter_.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), background);
    painter_.setPen(font.colour.toQColor());
    // drawText places the baseline, while drawStaticText above takes the top left corner; adding
    // the ascent makes y the top of the line in both.
    painter_.drawText(x, y + metrics.ascent(), text);
    drawnOn(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()).adjusted(-2, -2, 2, 2));
}

int QPainterCanvas::TextWidth(const QString& text) { return measure(text).width; }

int QPainterCanvas::TextHeight(const QString& text) { return measure(text).height; }

void QPainterCanvas::SetScale(double factor) {
    // Replaces the earlier scale instead of multiplying it: 2 set twice is still 2.
    painter_.setWorldTransform(QTransform::fromScale(factor, factor));
    findDirectPixels();
}

}  // namespace ws
