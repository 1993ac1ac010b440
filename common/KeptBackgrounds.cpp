// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/KeptBackgrounds.h"

#include <algorithm>
#include <cstring>

namespace ws {

void CopyViewImage(QImage& to, const QImage& from, const QRect& area) {
    const QRect inside = area & to.rect() & from.rect();
    if (inside.isEmpty() || to.format() != from.format() || to.depth() != 32) return;
    const std::size_t bytes = static_cast<std::size_t>(inside.width()) * 4;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(to.scanLine(y) + inside.left() * 4, from.constScanLine(y) + inside.left() * 4, bytes);
}

void DrawnRows::reset(int height) { columns_.assign(static_cast<std::size_t>(std::max(height, 0)), {1, 0}); }

void DrawnRows::add(const QRect& area) {
    if (area.isEmpty()) return;
    const int first = std::max(area.top(), 0);
    const int last = std::min(area.bottom(), static_cast<int>(columns_.size()) - 1);
    for (int y = first; y <= last; ++y) {
        auto& [left, right] = columns_[static_cast<std::size_t>(y)];
        if (left > right) {
            left = area.left();
            right = area.right();
        } else {
            left = std::min(left, area.left());
            right = std::max(right, area.right());
        }
    }
}

void DrawnRows::restore(QImage& to, const QImage& from) const {
    const int rows = std::min(static_cast<int>(columns_.size()), to.height());
    for (int y = 0; y < rows; ++y) {
        const auto [left, right] = columns_[static_cast<std::size_t>(y)];
        if (left <= right) CopyViewImage(to, from, QRect(QPoint(left, y), QPoint(right, y)));
    }
}

void DrawingOverBackground::putBackground(const QImage& background) {
    const bool sameUnder = backgroundKey_ == background.cacheKey() && shownKey_ == bitmap_.cacheKey() &&
                           background.size() == bitmap_.size();
    if (sameUnder)
        drawn_.restore(bitmap_, background);
    else
        CopyViewImage(bitmap_, background, bitmap_.rect());
    backgroundKey_ = background.cacheKey();
    drawn_.reset(bitmap_.height());
}

}  // namespace ws
