// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A canvas for tests: draws nothing, records every operation with its coordinates and the
// canvas state at that moment, and measures text with fixed metrics so layouts are exact.
#include <QString>
#include <vector>

#include "common/Canvas.h"

namespace ws {

class RecordingCanvas final : public Canvas {
public:
    enum class Kind { FillRect, MoveTo, LineTo, Ellipse, Rectangle, FrameRect, TextOut };

    struct Op {
        Kind kind;
        int x1 = 0, y1 = 0;  // FillRect/Ellipse/Rectangle/FrameRect: l, t; lines: from; text: x, y
        int x2 = 0, y2 = 0;  // FillRect/Ellipse/Rectangle/FrameRect: r, b; lines: to
        QString text;
        Pen pen;
        Brush brush;
        Font font;
        double scale = 1.0;
    };

    // Fixed metrics: every character is fontSize pixels wide, a line 2 x fontSize high.
    static int textWidthFor(const QString& text, int pointSize) { return static_cast<int>(text.size()) * pointSize; }
    static int textHeightFor(int pointSize) { return 2 * pointSize; }

    void FillRect(int l, int t, int r, int b) override { record(Kind::FillRect, l, t, r, b); }
    void MoveTo(int x, int y) override {
        record(Kind::MoveTo, x, y, x, y);
        current_x_ = x;
        current_y_ = y;
    }
    void LineTo(int x, int y) override {
        record(Kind::LineTo, current_x_, current_y_, x, y);
        current_x_ = x;
        current_y_ = y;
    }
    void Ellipse(int l, int t, int r, int b) override { record(Kind::Ellipse, l, t, r, b); }
    void Rectangle(int l, int t, int r, int b) override { record(Kind::Rectangle, l, t, r, b); }
    void FrameRect(int l, int t, int r, int b) override { record(Kind::FrameRect, l, t, r, b); }
    void TextOut(int x, int y, const QString& text) override {
        record(Kind::TextOut, x, y, x + TextWidth(text), y + TextHeight(text), text);
    }
    int TextWidth(const QString& text) override { return textWidthFor(text, font.pointSize); }
    int TextHeight(const QString&) override { return textHeightFor(font.pointSize); }
    void SetScale(double factor) override { scale_ = factor; }

    const std::vector<Op>& ops() const { return ops_; }
    std::vector<Op> opsOf(Kind kind) const {
        std::vector<Op> result;
        for (const Op& op : ops_)
            if (op.kind == kind) result.push_back(op);
        return result;
    }
    // The texts drawn, in order.
    std::vector<QString> texts() const {
        std::vector<QString> result;
        for (const Op& op : ops_)
            if (op.kind == Kind::TextOut) result.push_back(op.text);
        return result;
    }
    void clear() { ops_.clear(); }

private:
    void record(Kind kind, int a, int b, int c, int d, const QString& text = QString()) {
        ops_.push_back(Op{kind, a, b, c, d, text, pen, brush, font, scale_});
    }

    std::vector<Op> ops_;
    int current_x_ = 0, current_y_ = 0;
    double scale_ = 1.0;
};

}  // namespace ws
