// SPDX-License-Identifier: GPL-3.0-or-later
// Instruments painted on a screen that scales (150 %, 200 %) keep their faces as sharp as the
// views: the kept face has the device's pixels, not the widget's blown up.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "app/widgets/HorizontalMeter.h"
#include "app/widgets/KeptFace.h"
#include "app/widgets/PointerMeter.h"

namespace ws {
namespace {

// Renders widget as a screen of pixel ratio ratio shows it.
QImage renderAt(QWidget& widget, qreal ratio) {
    QImage image(QSize(qCeil(widget.width() * ratio), qCeil(widget.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// A widget whose face notes the device it was drawn on.
class FaceProbe final : public QWidget {
public:
    QSize faceDevicePixels;
    qreal faceRatio = 0;
    int faceDrawings = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        face_.paint(painter, *this, [this](QPainter& facePainter) {
            faceDevicePixels = QSize(facePainter.device()->width(), facePainter.device()->height());
            faceRatio = facePainter.device()->devicePixelRatioF();
            ++faceDrawings;
        });
    }

private:
    KeptFace face_;
};

TEST(KeptFaceTest, HasTheDevicesPixelsAndIsMadeAgainWhenTheyChange) {
    FaceProbe probe;
    probe.resize(217, 153);
    const struct {
        qreal ratio;
        QSize devicePixels;
    } cases[] = {{1.0, {217, 153}}, {1.5, {326, 230}}, {2.0, {434, 306}}, {2.0, {434, 306}}, {1.0, {217, 153}}};
    int drawings = 0;
    qreal previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        renderAt(probe, c.ratio);
        EXPECT_EQ(probe.faceDevicePixels, c.devicePixels);
        EXPECT_EQ(probe.faceRatio, c.ratio);
        // Kept while the pixels stay, made again when they change.
        drawings += c.ratio == previous ? 0 : 1;
        EXPECT_EQ(probe.faceDrawings, drawings);
        previous = c.ratio;
    }
}

// Aligned 2 x 2 blocks in the part of image (device pixels at ratio 2) that area covers (widget
// pixels) whose four pixels are not all alike: none where a face of widget pixels was blown up.
int mixedBlocks(const QImage& image, const QRect& area) {
    int mixed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != p || image.pixel(2 * x, 2 * y + 1) != p ||
                image.pixel(2 * x + 1, 2 * y + 1) != p)
                ++mixed;
        }
    return mixed;
}

// The meters at 200 %: the scale numbers at the right end of the face, far from the pointer
// (at the scale's start), are drawn with the screen's pixels.
TEST(KeptFaceTest, MeterFacesAreSharpAtTwiceTheScale) {
    PointerMeter level;
    level.resize(217, 153);
    level.setTitle(QStringLiteral("Input Level (pp)"));
    level.setUnit(QStringLiteral("mV"));
    level.setScale(0.01, 25, 5, QStringLiteral("##0"));
    HorizontalMeter deviation;
    deviation.resize(278, 52);
    deviation.setTitle(QStringLiteral("Frequ"));
    deviation.setScale(-20, 20, 10, 5, QColor(0, 176, 0));
    deviation.setValue(-20);
    const std::pair<QWidget*, QRect> faces[] = {{&level, QRect(150, 10, 60, 60)}, {&deviation, QRect(180, 28, 90, 20)}};
    for (const auto& [widget, area] : faces) {
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_GT(mixedBlocks(renderAt(*widget, 2.0), area), 20);
    }
}

}  // namespace
}  // namespace ws
