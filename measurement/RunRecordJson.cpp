#include "measurement/RunRecordJson.h"

#include <QJsonArray>

namespace ws {
namespace {

const QString kTonewheels = QStringLiteral("tonewheels");
const QString kNumber = QStringLiteral("number");
const QString kFrequencies = QStringLiteral("frequencies");
const QString kLeakages = QStringLiteral("leakages");
const QString kClipped = QStringLiteral("clipped");

template <typename Number>
QJsonArray numbers(const std::vector<Number>& values) {
    QJsonArray array;
    for (const Number value : values) array.append(static_cast<double>(value));
    return array;
}

template <typename Number>
bool readNumbers(const QJsonValue& value, std::vector<Number>& into) {
    if (!value.isArray()) return false;
    const QJsonArray array = value.toArray();
    into.clear();
    into.reserve(static_cast<size_t>(array.size()));
    for (const QJsonValue& entry : array) {
        if (!entry.isDouble()) return false;
        into.push_back(static_cast<Number>(entry.toDouble()));
    }
    return true;
}

}  // namespace

QJsonObject RunRecordToJson(const RunRecord& record) {
    QJsonArray tonewheels;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const RunRecord::History& history = record.history(t);
        if (history.frequencies.empty() && !history.clipped) continue;
        tonewheels.append(QJsonObject{{kNumber, t},
                                      {kFrequencies, numbers(history.frequencies)},
                                      {kLeakages, numbers(history.leakages)},
                                      {kClipped, history.clipped}});
    }
    return QJsonObject{{kTonewheels, tonewheels}};
}

std::optional<RunRecord> RunRecordFromJson(const QJsonObject& object) {
    const QJsonValue tonewheels = object.value(kTonewheels);
    if (!tonewheels.isArray()) return std::nullopt;
    RunRecord record;
    for (const QJsonValue& entry : tonewheels.toArray()) {
        const QJsonObject tonewheel = entry.toObject();
        const int number = tonewheel.value(kNumber).toInt(0);
        RunRecord::History history;
        if (number < 1 || number > kMeasuredTonewheels || !readNumbers(tonewheel.value(kFrequencies), history.frequencies) ||
            !readNumbers(tonewheel.value(kLeakages), history.leakages) ||
            history.frequencies.size() != history.leakages.size() || !tonewheel.value(kClipped).isBool())
            return std::nullopt;
        history.clipped = tonewheel.value(kClipped).toBool();
        record.setHistory(number, history);
    }
    return record;
}

}  // namespace ws
