// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing surface every view draws on: the screen images, the printer pages and the tests'
// recording canvas. Coordinates are pixels of the target, (0, 0) at the top left.
#include <QString>

#include "common/Rgb.h"

namespace ws {

class Canvas {
public:
    struct Pen {
        Rgb colour = kBlack;
        int width = 1;
    };
    struct Brush {
        Rgb colour = kWhite;
        bool solid = true;  // a clear brush fills nothing, also not behind text
    };
    struct Font {
        QString face;          // empty: the canvas's default face
        int pointSize = 8;     // points of the target device
        bool bold = false;
        Rgb colour = kBlack;
        friend bool operator==(const Font&, const Font&) = default;
    };

    virtual ~Canvas() = default;

    Pen pen;
    Brush brush;
    Font font;

    // Fills with the brush; column r and row b are left out.
    virtual void FillRect(int l, int t, int r, int b) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // Draws with the pen from the current point; the end point itself is left out.
    virtual void LineTo(int x, int y) = 0;
    // Ellipse inscribed in (l, t)-(r, b), outlined with the pen and filled with the brush.
    virtual void Ellipse(int l, int t, int r, int b) = 0;
    // Rectangle (l, t)-(r, b), outlined with the pen and filled with the brush.
    virtual void Rectangle(int l, int t, int r, int b) = 0;
    // A one-pixel frame in the brush colour around (l, t)-(r, b).
    virtual void FrameRect(int l, int t, int r, int b) = 0;
    // Top-left of the text box at (x, y); a solid brush fills that box first.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Later drawing is scaled by factor around (0, 0), coordinates, lines and text alike; text
    // is still measured unscaled, so a layout made for a larger page shrinks as a whole.
    // 1 draws as given.
    virtual void SetScale(double factor) = 0;
};

}  // namespace ws
