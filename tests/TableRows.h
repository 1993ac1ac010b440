// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every cell text of a level table, row by row: what tests compare whole tables by.
#include <QStringList>
#include <vector>

#include "table/LevelTable.h"

namespace ws {

inline std::vector<QStringList> TableRows(const LevelTable& table) {
    std::vector<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < kTableColumns; ++c) row.append(table.cell(c, r));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace ws
