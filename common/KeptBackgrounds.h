#pragma once
// The still parts of a view (background, grid, labels), drawn once per variant and size into an
// image and kept: a tick copies them under what moves instead of drawing them again. Used on the
// user-interface thread only.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <cstddef>
#include <map>

#include "common/QPainterCanvas.h"

namespace ws {

class KeptBackgrounds {
public:
    // Keeps at most this many variants; one more drops the others.
    explicit KeptBackgrounds(std::size_t most) : most_(most) {}

    // The background of variant key at size. draw(Canvas&) paints it onto a fresh view image
    // the first time it is asked for at this size.
    template <typename Draw>
    const QImage& background(int key, QSize size, Draw&& draw) {
        if (size != size_) images_.clear();
        size_ = size;
        auto found = images_.find(key);
        if (found != images_.end()) return found->second;
        if (images_.size() >= most_) images_.clear();
        QImage image = makeViewBitmap(size.width(), size.height());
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
    std::map<int, QImage> images_;
};

// Copies area of from onto the same place of to: two view images of one size. Row by row, far
// cheaper than painting an image.
void CopyViewImage(QImage& to, const QImage& from, const QRect& area);

}  // namespace ws
