// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text shaped once and kept. The screen views and the level grid draw mostly the same texts
// every 60 ms, and shaping is the costliest part of drawing text. Used on the user-interface
// thread only.
#include <QStaticText>
#include <QString>
#include <Qt>

class QFont;
class QPaintDevice;
class QPainter;
class QRectF;

namespace ws {

struct ShapedText {
    QStaticText text;
    int width = 0;   // the advance, as QFontMetrics::horizontalAdvance
    int height = 0;  // the line spacing, as QFontMetrics::height
};

// text in font as it is drawn on device (shaped for the device's resolution). The reference
// stays valid until the next call.
const ShapedText& ShapedTextFor(const QString& text, const QFont& font, const QPaintDevice* device);

// Draws text in the painter's font and pen, placed in box by alignment (left, right or centred;
// top, bottom or centred), on whole pixels. For the one-line readouts widgets repaint often.
void DrawShapedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

}  // namespace ws
