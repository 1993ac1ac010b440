// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <cstdint>

namespace ws {

// A colour as red, green, blue components 0 to 255.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr Rgb() = default;
    // The casts keep the low eight bits, so components outside 0 to 255 wrap instead of being
    // limited: 256 becomes 0 and -1 becomes 255.
    constexpr Rgb(int red, int green, int blue)
        : r(static_cast<std::uint8_t>(red)), g(static_cast<std::uint8_t>(green)), b(static_cast<std::uint8_t>(blue)) {}
    QColor toQColor() const { return QColor(r, g, b); }
    // Transparency is dropped; toQColor gives an opaque colour back.
    static Rgb fromQColor(const QColor& c) { return Rgb(c.red(), c.green(), c.blue()); }
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kSilver{192, 192, 192};

}  // namespace ws
