// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tables opened or saved last, newest first, as "Open Recent" lists them.
#include <QString>
#include <QStringList>

namespace ws {

inline constexpr qsizetype kMostRecentTables = 8;

// tables with fileName put first: an entry naming the same file moves up, the oldest beyond
// kMostRecentTables drop out.
QStringList WithRecentTable(const QStringList& tables, const QString& fileName);

}  // namespace ws
