// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lets GoogleTest print Qt strings, rectangles and sizes readably in failure messages.
#include <QRect>
#include <QSize>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Rectangles and sizes as "(x, y) w x h" and "w x h", in failure messages and traces.
inline std::ostream& operator<<(std::ostream& os, const QSize& size) { return os << size.width() << " x " << size.height(); }
inline std::ostream& operator<<(std::ostream& os, const QRect& rect) {
    return os << '(' << rect.x() << ", " << rect.y() << ") " << rect.size();
}
