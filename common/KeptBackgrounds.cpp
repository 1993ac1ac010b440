#include "common/KeptBackgrounds.h"

#include <cstring>

namespace ws {

void CopyViewImage(QImage& to, const QImage& from, const QRect& area) {
    const QRect inside = area & to.rect() & from.rect();
    if (inside.isEmpty() || to.format() != from.format() || to.depth() != 32) return;
    const std::size_t bytes = static_cast<std::size_t>(inside.width()) * 4;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(to.scanLine(y) + inside.left() * 4, from.constScanLine(y) + inside.left() * 4, bytes);
}

}  // namespace ws
