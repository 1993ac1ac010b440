// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/KeptBackgrounds.h"

#include <QRectF>
#include <algorithm>
#include <cstring>

namespace ws {

namespace {

// Puts a kept background back under a changing drawing by copying raw 32-bit pixels. DrawnRows
// gathers one column span per row while something is drawn; putBackground, called before each new
// drawing, copies back just those spans if the image keys show nothing else has changed, and the
// whole background otherwise. Areas come in view pixels and are widened here to whole image pixels
// when the view is scaled.
QRect ImagePixels(const QImage& view, const QRect& area) {
    return view.devicePixelRatio() == 1.0 ? area : ImageArea(view, area).toAlignedRect();
}

}  // namespace

QRectF CopiedArea(const QImage& view, const QRect& area) {
    const QRectF pixels(ImagePixels(view, area));
    const qreal ratio = view.devicePixelRatio();
    return QRectF(pixels.topLeft() / ratio, pixels.size() / ratio);
}

void CopyViewImage(QImage& to, const QImage& from, const QRect& area) {
    const QRect inside = ImagePixels(to, area) & to.rect() & from.rect();
    // The clip to both images keeps memcpy within their rows; the depth test backs the 4 bytes a
    // pixel used below.
    if (inside.isEmpty() || to.format() != from.format() || to.depth() != 32) return;
    const std::size_t bytes = static_cast<std::size_t>(inside.width()) * 4;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        std::memcpy(to.scanLine(y) + inside.left() * 4, from.constScanLine(y) + inside.left() * 4, bytes);
}

// A span with left greater than right, here {1, 0}, marks a row with nothing drawn on it.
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
            // One span a row also takes in the gap: columns 10-20 and then 40-50 give 10-50.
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
    // The rows note what a drawing covered in the view's pixels; which of a scaled image's
    // pixels a painter covered is not followed, so such an image gets its whole background back.
    const bool sameUnder = backgroundKey_ == background.cacheKey() && shownKey_ == bitmap_.cacheKey() &&
                           background.size() == bitmap_.size() && bitmap_.devicePixelRatio() == 1.0;
    // Any other change to the bitmap alters its cacheKey, so the spans are trusted only while the
    // key is the one noted after the last drawing.
    if (sameUnder)
        drawn_.restore(bitmap_, background);
    else
        CopyViewImage(bitmap_, background, QRect(QPoint(), ViewSize(bitmap_)));
    backgroundKey_ = background.cacheKey();
    // Cleared only now, since restore needed the old spans; the coming drawing fills them afresh.
    drawn_.reset(ViewSize(bitmap_).height());
}

}  // namespace ws
