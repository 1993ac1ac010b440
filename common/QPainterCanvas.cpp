#include "common/QPainterCanvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QStaticText>
#include <QImage>
#include <QPen>
#include <cstdlib>

namespace ws {

QImage makeViewBitmap(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::black);
    return image;
}

QPainterCanvas::QPainterCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

QFont QPainterCanvas::qfont() const {
    QFont f;
    if (!font.face.isEmpty()) f.setFamily(font.face);
    f.setPointSize(font.pointSize > 0 ? font.pointSize : 1);
    f.setBold(font.bold);
    return f;
}

void QPainterCanvas::applyFont() {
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
    painter_.fillRect(l, t, r - l, b - t, brush.colour.toQColor());
}

void QPainterCanvas::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void QPainterCanvas::LineTo(int x, int y) {
    const QPoint from = current_;
    current_ = QPoint(x, y);
    if (from == current_) return;
    if (pen.width > 1) {
        applyPen();
        painter_.drawLine(from, current_);
        return;
    }
    if (from.y() == y || from.x() == x) {
        // Along a row or a column: one rectangle of the same pixels as the walk below, without
        // the end point, and much cheaper (grid lines are most of a view's lines).
        const int left = from.x() <= x ? from.x() : x + 1;
        const int top = from.y() <= y ? from.y() : y + 1;
        const int width = from.y() == y ? std::abs(x - from.x()) : 1;
        const int height = from.x() == x ? std::abs(y - from.y()) : 1;
        painter_.fillRect(left, top, width, height, pen.colour.toQColor());
        return;
    }
    // Walk the line pixel by pixel (Bresenham) so the end point is left out exactly as the
    // views' coordinates assume; consecutive pixels of one row or column go out as one rectangle.
    int x0 = from.x(), y0 = from.y();
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    const bool steep = -dy > dx;  // runs are columns when steep, rows otherwise
    const QColor colour = pen.colour.toQColor();
    int err = dx + dy;
    int runX = x0, runY = y0, runLength = 0;
    const auto flush = [&] {
        if (runLength == 0) return;
        if (steep)
            painter_.fillRect(runX, sy > 0 ? runY : runY - runLength + 1, 1, runLength, colour);
        else
            painter_.fillRect(sx > 0 ? runX : runX - runLength + 1, runY, runLength, 1, colour);
    };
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
    flush();
}

void QPainterCanvas::Ellipse(int l, int t, int r, int b) {
    applyPen();
    painter_.setBrush(brush.solid ? QBrush(brush.colour.toQColor()) : QBrush(Qt::NoBrush));
    painter_.drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
    painter_.setBrush(Qt::NoBrush);
}

void QPainterCanvas::Rectangle(int l, int t, int r, int b) {
    if (brush.solid) painter_.fillRect(l, t, r - l, b - t, brush.colour.toQColor());
    applyPen();
    const int inset = pen.width > 1 ? pen.width / 2 : 0;
    painter_.drawRect(QRect(l + inset, t + inset, r - l - 1 - 2 * inset, b - t - 1 - 2 * inset));
}

void QPainterCanvas::FrameRect(int l, int t, int r, int b) {
    if (r <= l || b <= t) return;
    const QColor c = brush.colour.toQColor();
    painter_.fillRect(l, t, r - l, 1, c);
    painter_.fillRect(l, b - 1, r - l, 1, c);
    painter_.fillRect(l, t, 1, b - t, c);
    painter_.fillRect(r - 1, t, 1, b - t, c);
}

namespace {

// Text shaped once and kept. The screen views draw mostly the same labels every 60 ms, and
// shaping is the costliest part of drawing text. Kept for images only (printer pages are drawn
// once, at their own resolution); used on the user-interface thread only.
struct ShapedText {
    QStaticText text;
    int width = 0;
    int height = 0;
};

const ShapedText& shapedForImage(const QString& text, const QFont& font, const QPaintDevice* device) {
    static QHash<QString, ShapedText> cache;
    constexpr qsizetype kMostTexts = 4096;  // a bound, since marker labels carry measured values
    const QString key = font.key() + QLatin1Char('|') + QString::number(device->logicalDpiY()) + QLatin1Char('|') + text;
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    if (cache.size() >= kMostTexts) cache.clear();
    const QFontMetrics metrics(font, device);
    ShapedText shaped;
    shaped.text.setText(text);
    shaped.text.setTextFormat(Qt::PlainText);
    shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
    shaped.text.prepare(QTransform(), font);
    shaped.width = metrics.horizontalAdvance(text);
    shaped.height = metrics.height();
    return *cache.insert(key, shaped);
}

bool isImage(const QPaintDevice* device) { return device != nullptr && device->devType() == QInternal::Image; }

}  // namespace

QPainterCanvas::TextBox QPainterCanvas::measure(const QString& text) {
    applyFont();
    if (isImage(painter_.device())) {
        const ShapedText& shaped = shapedForImage(text, painter_.font(), painter_.device());
        return TextBox{shaped.width, shaped.height};
    }
    const QFontMetrics metrics(painter_.font(), painter_.device());
    return TextBox{metrics.horizontalAdvance(text), metrics.height()};
}

void QPainterCanvas::TextOut(int x, int y, const QString& text) {
    applyFont();
    const QColor background = brush.colour.toQColor();
    if (isImage(painter_.device())) {
        const ShapedText& shaped = shapedForImage(text, painter_.font(), painter_.device());
        if (brush.solid) painter_.fillRect(x, y, shaped.width, shaped.height, background);
        painter_.setPen(font.colour.toQColor());
        painter_.drawStaticText(x, y, shaped.text);
        return;
    }
    const QFontMetrics metrics(painter_.font(), painter_.device());
    if (brush.solid) painter_.fillRect(x, y, metrics.horizontalAdvance(text), metrics.height(), background);
    painter_.setPen(font.colour.toQColor());
    painter_.drawText(x, y + metrics.ascent(), text);
}

int QPainterCanvas::TextWidth(const QString& text) { return measure(text).width; }

int QPainterCanvas::TextHeight(const QString& text) { return measure(text).height; }

void QPainterCanvas::SetScale(double factor) { painter_.setWorldTransform(QTransform::fromScale(factor, factor)); }

}  // namespace ws
