// SPDX-License-Identifier: GPL-3.0-or-later
#include "graph/GraphHover.h"

#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {

int TonewheelUnderPointer(const GraphGeometry& geometry, int x) {
    if (!(geometry.ColPitch > 0.0)) return 0;
    // The same division XToTonewheel rounds, so the column's edges are where a click's selection
    // changes.
    const double position = (x - geometry.OriginX - 2) / geometry.ColPitch;
    if (position < 0.5 || position >= kMeasuredTonewheels + 0.5) return 0;
    return geometry.XToTonewheel(x);
}

QString GraphHoverText(const LevelCells& table, int tonewheel) {
    const auto value = [&](int column, const QString& unit) {
        const QString text = table.cell(column, tonewheel);
        return text.isEmpty() ? QStringLiteral("-") : text + unit;
    };
    const QString mV = QStringLiteral(" mV");
    return QStringLiteral("TG %1  %2  Factory %3  Reference %4  Measured %5  Distortion %6")
        .arg(tonewheel)
        .arg(value(ColNote, QString()), value(ColFactory, mV), value(ColRef, mV), value(ColScaled, mV),
             value(ColDistort, QStringLiteral(" %")));
}

}  // namespace ws
