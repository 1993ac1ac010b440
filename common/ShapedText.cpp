// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ShapedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>
#include <cmath>
#include <algorithm>
#include <vector>

namespace ws {

namespace {

// The texts of one font at one resolution.
struct FontTexts {
    QFont font;
    int dpi = 0;
    QHash<QString, ShapedText> texts;
};

}  // namespace

// Looks up the font and resolution first, then the text, and shapes only what is not yet there.
// The reference points into the cache, so use it before the next call, which may clear or
// rearrange the tables. The tables are shared without a lock.
const ShapedText& ShapedTextFor(const QString& text, const QFont& font, const QPaintDevice* device) {
    // A handful of fonts, found by comparison: a font's key is costly to build.
    static std::vector<FontTexts> fonts;
    // Bounds, since marker labels and measured cells carry ever new values.
    constexpr std::size_t kMostFonts = 32;
    constexpr qsizetype kMostTexts = 2048;
    const int dpi = device->logicalDpiY();
    auto kept = std::find_if(fonts.begin(), fonts.end(),
                             [&](const FontTexts& f) { return f.dpi == dpi && f.font == font; });
    if (kept == fonts.end()) {
        // A full table is emptied whole, and its entries are shaped again when next asked for.
        if (fonts.size() >= kMostFonts) fonts.clear();
        kept = fonts.insert(fonts.end(), FontTexts{font, dpi, {}});
    }
    QHash<QString, ShapedText>& texts = kept->texts;
    auto found = texts.constFind(text);
    if (found != texts.constEnd()) return *found;
    if (texts.size() >= kMostTexts) texts.clear();
    const QFontMetrics metrics(font, device);
    ShapedText shaped;
    shaped.text.setText(text);
    shaped.text.setTextFormat(Qt::PlainText);
    shaped.text.setPerformanceHint(QStaticText::AggressiveCaching);
    // Does the layout now, for an unscaled painter, instead of at the first drawing.
    shaped.text.prepare(QTransform(), font);
    shaped.width = metrics.horizontalAdvance(text);
    shaped.height = metrics.height();
    return *texts.insert(text, shaped);
}

// Uses the painter's current font, so set that first. Without a right, bottom or centre flag the
// text goes to the left or top; text larger than the box is not cut.
void DrawShapedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    const ShapedText& shaped = ShapedTextFor(text, painter.font(), painter.device());
    double x = box.left();
    if (alignment & Qt::AlignRight) x = box.right() - shaped.width;
    else if (alignment & Qt::AlignHCenter) x = box.left() + (box.width() - shaped.width) / 2.0;
    double y = box.top();
    if (alignment & Qt::AlignBottom) y = box.bottom() - shaped.height;
    else if (alignment & Qt::AlignVCenter) y = box.top() + (box.height() - shaped.height) / 2.0;
    // Centring can give half pixels: a text 30 wide in a box 101 wide from 0 starts at 35.5,
    // rounded to 36.
    painter.drawStaticText(QPointF(std::round(x), std::round(y)), shaped.text);
}

}  // namespace ws
