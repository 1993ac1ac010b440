// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tonewheel numbers written compactly for people: runs of consecutive numbers as "first-last".
#include <QString>
#include <vector>

namespace ws {

// "1-4, 88-91" for 1, 2, 3, 4, 88, 89, 90, 91; "7" for 7 alone; "" for none. The numbers may come
// in any order and repeat. separator goes between runs.
QString FormatTonewheelRanges(std::vector<int> tonewheels, const QString& separator = QStringLiteral(", "));

}  // namespace ws
