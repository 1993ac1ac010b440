#include "measurement/RunRecordJson.h"

#include <QJsonArray>
#include <QtEndian>
#include <cstring>

namespace ws {
namespace {

const QString kTonewheels = QStringLiteral("tonewheels");
const QString kNumber = QStringLiteral("number");
const QString kFrequencies = QStringLiteral("frequencies");
const QString kLeakages = QStringLiteral("leakages");
const QString kClipped = QStringLiteral("clipped");

// A list of numbers as the Base64 text of their bytes (little-endian IEEE 754): exact, and written
// in a few microseconds where decimal texts of an hour's ticks take milliseconds.
template <typename Number>
QString numbers(const std::vector<Number>& values) {
    QByteArray bytes(static_cast<qsizetype>(values.size() * sizeof(Number)), Qt::Uninitialized);
    char* out = bytes.data();
    for (const Number value : values) {
        const auto little = qToLittleEndian(value);
        std::memcpy(out, &little, sizeof(Number));
        out += sizeof(Number);
    }
    return QString::fromLatin1(bytes.toBase64());
}

template <typename Number>
bool readNumbers(const QJsonValue& value, std::vector<Number>& into) {
    if (!value.isString()) return false;
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() % static_cast<qsizetype>(sizeof(Number)) != 0) return false;
    into.resize(static_cast<size_t>(decoded.decoded.size()) / sizeof(Number));
    for (size_t i = 0; i < into.size(); ++i)
        into[i] = qFromLittleEndian<Number>(decoded.decoded.constData() + i * sizeof(Number));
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
