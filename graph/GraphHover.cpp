// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphHover.h"

#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// The cell as the table holds it with its unit, or "-" without one for a cell that is empty or
// that the table lacks.
QString valueOrDash(const LevelCells& table, int column, int tonewheel, const QString& unit) {
    const QString text = table.cell(column, tonewheel);
    return text.isEmpty() ? QStringLiteral("-") : text + unit;
}

}  // namespace

int TonewheelUnderPointer(const GraphGeometry& geometry, int x) {
    if (!(geometry.ColPitch > 0.0)) return 0;
    // The same division XToTonewheel rounds, so the column's edges are where a click's selection
    // changes.
    const double position = (x - geometry.OriginX - 2) / geometry.ColPitch;
    if (position < 0.5 || position >= kMeasuredTonewheels + 0.5) return 0;
    return geometry.XToTonewheel(x);
}

QString GraphHoverText(const LevelCells& table, int tonewheel) {
    QString text = QStringLiteral("TG %1  %2").arg(tonewheel).arg(valueOrDash(table, ColNote, tonewheel, QString()));
    const QString mV = QStringLiteral(" mV");
    const std::pair<int, QString> named[] = {
        {ColFactory, mV}, {ColRef, mV}, {ColLevel, mV}, {ColScaled, mV}, {ColDistort, QStringLiteral(" %")}};
    for (const auto& [column, unit] : named)
        text += QStringLiteral("  ") + ColumnHeader(column) + QLatin1Char(' ') + valueOrDash(table, column, tonewheel, unit);
    return text;
}

}  // namespace ws
