// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The mark an instrument that has the keyboard focus wears: a solid ring two pixels wide in the
// palette's highlight colour with a line of its highlighted-text colour inside it, so it stands
// out against the light window around it and against the dark face of a switch alike.
#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <algorithm>

namespace ws {

inline constexpr qreal kFocusRingWidth = 2.0;

// Draws the mark just inside box (widget pixels), its corners of radius.
inline void DrawFocusMark(QPainter& painter, const QRectF& box, const QPalette& palette, qreal radius = 0.0) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const qreal ring = kFocusRingWidth / 2.0;
    painter.setPen(QPen(palette.color(QPalette::Highlight), kFocusRingWidth));
    painter.drawRoundedRect(box.adjusted(ring, ring, -ring, -ring), radius, radius);
    const qreal line = kFocusRingWidth + 0.5;
    painter.setPen(QPen(palette.color(QPalette::HighlightedText), 1.0));
    painter.drawRoundedRect(box.adjusted(line, line, -line, -line), std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    painter.restore();
}

}  // namespace ws
