// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The still parts of a view (background, grid, labels), drawn once per variant and size into an
// image and kept: a tick copies them under what moves instead of drawing them again. Used on the
// user-interface thread only.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "common/QPainterCanvas.h"

namespace ws {

class KeptBackgrounds {
public:
    // Keeps at most this many variants; one more drops the others.
    explicit KeptBackgrounds(std::size_t most) : most_(most) {}

    // The background of variant key for view, a view image: of its size and pixel ratio.
    // draw(Canvas&) paints it onto a fresh view image the first time it is asked for at these.
    template <typename Draw>
    const QImage& background(int key, const QImage& view, Draw&& draw) {
        const QSize size = ViewSize(view);
        if (size != size_ || view.devicePixelRatio() != pixelRatio_) images_.clear();
        size_ = size;
        pixelRatio_ = view.devicePixelRatio();
        auto found = images_.find(key);
        if (found != images_.end()) return found->second;
        if (images_.size() >= most_) images_.clear();
        QImage image = makeViewBitmap(size.width(), size.height(), pixelRatio_);
        {
            QPainter painter(&image);
            QPainterCanvas canvas(painter);
            draw(canvas);
        }
        return images_.emplace(key, std::move(image)).first->second;
    }

private:
    std::size_t most_;
    QSize size_;
    qreal pixelRatio_ = 1.0;
    std::map<int, QImage> images_;
};

// Copies area (in the view's own pixels) of from onto the same place of to: two view images of
// one size and pixel ratio. Row by row, far cheaper than painting an image.
void CopyViewImage(QImage& to, const QImage& from, const QRect& area);
// The part of a view image that CopyViewImage copies for area: every image pixel area touches,
// in the view's own pixels. A painter clipped to it draws on exactly those image pixels, where
// one clipped to area would round a scaled edge its own way.
QRectF CopiedArea(const QImage& view, const QRect& area);

// The pixels a drawing covered, row by row: in each row the columns from the leftmost to the
// rightmost one drawn on. A trace covers a part of most rows, so putting back just those spans
// moves a fraction of what copying the whole background would, and each span in one piece.
class DrawnRows {
public:
    // Nothing drawn yet on an image height rows high.
    void reset(int height);
    void add(const QRect& area);
    // Copies the drawn pixels of from onto to: two view images of one size.
    void restore(QImage& to, const QImage& from) const;

private:
    std::vector<std::pair<int, int>> columns_;  // per row: first and last column drawn on
};

// A view image showing a kept background with a drawing over it that changes every tick.
// bitmap is owned elsewhere and outlives this object.
class DrawingOverBackground {
public:
    explicit DrawingOverBackground(QImage& bitmap) : bitmap_(bitmap) {}

    // Makes the bitmap show background (an image of the bitmap's size) with draw(Canvas&) over it.
    // When the bitmap still shows the same background under the last drawing, only the pixels
    // that drawing covered are put back first, on an image of the view's own pixels; on one that
    // a screen's scale enlarges, the whole background.
    template <typename Draw>
    void draw(const QImage& background, Draw&& draw) {
        putBackground(background);
        {
            QPainter painter(&bitmap_);
            QPainterCanvas canvas(painter, &drawn_);
            draw(static_cast<Canvas&>(canvas));
        }
        shownKey_ = bitmap_.cacheKey();
    }

private:
    void putBackground(const QImage& background);

    QImage& bitmap_;
    DrawnRows drawn_;
    qint64 backgroundKey_ = 0;  // of the background under the last drawing
    qint64 shownKey_ = 0;       // of the bitmap right after the last drawing
};

}  // namespace ws
