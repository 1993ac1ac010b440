// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/TonewheelRanges.h"

#include <QStringList>
#include <algorithm>

namespace ws {

// Sorts its own copy of the numbers and drops repeats, then takes one run off the front per pass
// of the loop.
QString FormatTonewheelRanges(std::vector<int> tonewheels, const QString& separator) {
    std::sort(tonewheels.begin(), tonewheels.end());
    tonewheels.erase(std::unique(tonewheels.begin(), tonewheels.end()), tonewheels.end());
    QStringList runs;
    for (size_t first = 0; first < tonewheels.size();) {
        // The run grows while the next number is one higher: 88, 89, 91 gives 88-89, then 91
        // alone.
        size_t last = first;
        while (last + 1 < tonewheels.size() && tonewheels[last + 1] == tonewheels[last] + 1) ++last;
        runs << (last == first ? QString::number(tonewheels[first])
                               : QStringLiteral("%1-%2").arg(tonewheels[first]).arg(tonewheels[last]));
        first = last + 1;
    }
    return runs.join(separator);
}

}  // namespace ws
