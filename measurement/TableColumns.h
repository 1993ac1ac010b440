// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The level table's columns, for everything that writes or reads its cells: the acquisition
// tick, the table model, its files, printouts and windows.

namespace ws {

enum TableColumn : int {
    ColTonewheel = 0,
    ColStrip = 1,
    ColNote = 2,
    ColFactory = 3,
    ColRef = 4,
    ColLevel = 5,
    ColScaled = 6,
    ColDistort = 7,
    ColK2 = 8,  // k2 to k7 in columns 8 to 13
    ColK7 = 13,
};

inline constexpr int kTableColumns = 14;

}  // namespace ws
