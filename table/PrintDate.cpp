// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/PrintDate.h"

#include <QFileInfo>
#include <QLocale>

#include "common/NumberFormat.h"

namespace ws {

PrintDate FormatPrintDate(const QDateTime& moment) {
    const QLocale locale = QLocale::system();
    // The third member stays empty, so no conditions line is printed unless the caller fills it in
    // afterwards.
    return PrintDate{locale.toString(moment.date(), QLocale::ShortFormat),
                     locale.toString(moment.time(), QLocale::LongFormat), QString()};
}

QString FormatConditionsLine(const MeasuringConditions& conditions) {
    const auto number = [](double value) { return FormatFloat(u"##0.##", value); };
    // Rows with conditions of their own leave out input gain, fine calibration and the calibration
    // text; Rec Shift is still named.
    if (!conditions.measured.isEmpty())
        return QStringLiteral("Table: %1  Rec Shift: %2 %  %3")
            .arg(QFileInfo(conditions.tableFile).fileName(), number(conditions.recShift), conditions.measured);
    // One arg() call fills all the places in a single pass, so a file name that itself contains
    // "%2" is printed as it is and takes no other value.
    const QString line = QStringLiteral("Table: %1  Input Gain: %2  Fine Calib.: %3  Rec Shift: %4 %")
                             .arg(QFileInfo(conditions.tableFile).fileName(), number(conditions.inputGain), number(conditions.fineCal),
                                  number(conditions.recShift));
    return conditions.calibration.isEmpty() ? line : QStringLiteral("%1  %2").arg(line, conditions.calibration);
}

}  // namespace ws
