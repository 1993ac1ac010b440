#pragma once
#include <QFont>
#include <QPainter>
#include <QPoint>

#include "common/Canvas.h"

class QImage;
class QPaintDevice;

namespace ws {

// Draws on a QPainter (an image or a printer page) with antialiasing off, so a pixel is a pixel.
class QPainterCanvas final : public Canvas {
public:
    // Paints on an active painter owned by the caller (a printer page between newPage calls).
    explicit QPainterCanvas(QPainter& painter);

    void FillRect(int l, int t, int r, int b) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int l, int t, int r, int b) override;
    void Rectangle(int l, int t, int r, int b) override;
    void FrameRect(int l, int t, int r, int b) override;
    void TextOut(int x, int y, const QString& text) override;
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void SetScale(double factor) override;

private:
    struct TextBox {
        int width = 0;
        int height = 0;
    };
    void applyPen();
    void applyFont();
    QFont qfont() const;
    TextBox measure(const QString& text);

    QPainter& painter_;
    QPoint current_;
    Font appliedFont_;
    bool fontApplied_ = false;
};

// An off-screen view bitmap: RGB32 at 96 dots per inch, so 8 points are 11 pixels as on screen.
QImage makeViewBitmap(int width, int height);

}  // namespace ws
