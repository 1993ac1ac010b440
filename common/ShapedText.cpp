#include "common/ShapedText.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPaintDevice>

namespace ws {

const ShapedText& ShapedTextFor(const QString& text, const QFont& font, const QPaintDevice* device) {
    static QHash<QString, ShapedText> cache;
    // A bound, since marker labels and measured cells carry ever new values.
    constexpr qsizetype kMostTexts = 4096;
    // The font's key is costly to build and the same few fonts come again and again.
    static QFont lastFont;
    static int lastDpi = 0;
    static QString lastPrefix;
    const int dpi = device->logicalDpiY();
    if (lastPrefix.isEmpty() || dpi != lastDpi || font != lastFont) {
        lastFont = font;
        lastDpi = dpi;
        lastPrefix = font.key() + QLatin1Char('|') + QString::number(dpi) + QLatin1Char('|');
    }
    const QString key = lastPrefix + text;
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
    shaped.ascent = metrics.ascent();
    return *cache.insert(key, shaped);
}

}  // namespace ws
