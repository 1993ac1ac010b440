// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/MeasuredConditions.h"

#include <QStringList>
#include <vector>

#include "common/NumberFormat.h"
#include "measurement/TonewheelRanges.h"

namespace ws {

namespace {

QString ConditionsText(const TonewheelConditions& conditions) {
    const auto number = [](double value) { return FormatFloat(u"##0.##", value); };
    QString text = QStringLiteral("%1, Input Gain %2, Fine Calib. %3").arg(conditions.device, number(conditions.inputGain), number(conditions.fineCal));
    if (!conditions.calibration.isEmpty()) text += QStringLiteral(", ") + conditions.calibration;
    return text;
}

}  // namespace

// Groups tonewheels by equal conditions. Since t ascends, groups come out in order of their first
// tonewheel and each list is already sorted.
QString MeasuredConditionsText(const RunRecord& record) {
    struct Group {
        TonewheelConditions conditions;
        std::vector<int> tonewheels;
    };
    std::vector<Group> groups;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const std::optional<TonewheelConditions>& conditions = record.history(t).conditions;
        // A tonewheel without kept conditions joins no group, so the text does not mention it.
        if (!conditions) continue;
        // Searches every group, not just the latest: if 1-45 and 47 share conditions and 46
        // differs, the result is two groups, the first holding 1-45 and 47.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.conditions == *conditions; });
        // insert may reallocate the vector, so group is taken anew from its return value.
        if (group == groups.end()) group = groups.insert(groups.end(), Group{*conditions, {}});
        group->tonewheels.push_back(t);
    }
    if (groups.empty()) return {};
    if (groups.size() == 1) return QStringLiteral("Measured with ") + ConditionsText(groups.front().conditions);
    QStringList parts;
    for (const Group& group : groups) parts << QStringLiteral("%1 with %2").arg(FormatTonewheelRanges(group.tonewheels), ConditionsText(group.conditions));
    return QStringLiteral("Rows measured under different conditions: ") + parts.join(QStringLiteral("; "));
}

}  // namespace ws
