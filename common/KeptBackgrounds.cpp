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

void DrawnColumns::reset(int width) { rows_.assign(static_cast<std::size_t>(std::max(width, 0)), {1, 0}); }

void DrawnColumns::add(const QRect& area) {
    if (area.isEmpty()) return;
    const int first = std::max(area.left(), 0);
    const int last = std::min(area.right(), static_cast<int>(rows_.size()) - 1);
    for (int x = first; x <= last; ++x) {
        auto& [top, bottom] = rows_[static_cast<std::size_t>(x)];
        if (top > bottom) {
            top = area.top();
            bottom = area.bottom();
        } else {
            top = std::min(top, area.top());
            bottom = std::max(bottom, area.bottom());
        }
    }
}

long long DrawnColumns::pixelCount() const {
    long long count = 0;
    for (const auto& [top, bottom] : rows_)
        if (top <= bottom) count += bottom - top + 1;
    return count;
}

void DrawnColumns::restore(QImage& to, const QImage& from) const {
    if (to.size() != from.size() || to.format() != from.format() || to.depth() != 32) return;
    const int columns = std::min(static_cast<int>(rows_.size()), to.width());
    const qsizetype toStride = to.bytesPerLine(), fromStride = from.bytesPerLine();
    uchar* toBits = to.bits();
    const uchar* fromBits = from.constBits();
    for (int x = 0; x < columns; ++x) {
        const auto [top, bottom] = rows_[static_cast<std::size_t>(x)];
        for (int y = std::max(top, 0); y <= std::min(bottom, to.height() - 1); ++y)
            reinterpret_cast<QRgb*>(toBits + y * toStride)[x] = reinterpret_cast<const QRgb*>(fromBits + y * fromStride)[x];
    }
}

void DrawingOverBackground::putBackground(const QImage& background) {
    const bool sameUnder = backgroundKey_ == background.cacheKey() && shownKey_ == bitmap_.cacheKey() &&
                           background.size() == bitmap_.size();
    // Column by column is slower per pixel than whole rows: past a quarter of the image the rows
    // are cheaper.
    if (sameUnder && drawn_.pixelCount() * 4 < static_cast<long long>(bitmap_.width()) * bitmap_.height())
        drawn_.restore(bitmap_, background);
    else
        CopyViewImage(bitmap_, background, bitmap_.rect());
    backgroundKey_ = background.cacheKey();
    drawn_.reset(bitmap_.width());
}

}  // namespace ws
