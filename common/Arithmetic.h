// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three integer conventions every pixel position in the views is given in.
#include <cmath>

namespace ws {

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int Round(double x) { return static_cast<int>(std::nearbyint(x)); }

// Drops the fraction toward zero.
inline int Trunc(double x) { return static_cast<int>(std::trunc(x)); }

// Integer division truncating toward zero (C++ '/' on ints already does this; named for clarity).
inline int Div(int a, int b) { return a / b; }

}  // namespace ws
