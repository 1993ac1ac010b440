// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/RunRecordJson.h"

#include <QJsonArray>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace ws {
namespace {

// Turns a RunRecord into a JSON object and back, and gives up the whole object at the first value
// that does not fit. Writing goes tonewheel by tonewheel: readings and bins are packed into Base64
// text, the analysis and the conditions nested as objects. Reading mirrors it with small readers
// that check a value's type and fill an out-parameter, and a history enters the new record only
// after its whole entry has passed. Both directions share the keys below, so a renamed key makes
// files already written fail or lose that value.
const QString kTonewheels = QStringLiteral("tonewheels");
const QString kNumber = QStringLiteral("number");
const QString kFrequencies = QStringLiteral("frequencies");
const QString kClipped = QStringLiteral("clipped");
const QString kLongestStretch = QStringLiteral("longestStretch");
const QString kAnalysis = QStringLiteral("analysis");
const QString kSamples = QStringLiteral("samples");
const QString kFrequency = QStringLiteral("frequency");
const QString kCents = QStringLiteral("cents");
const QString kHarmonics = QStringLiteral("harmonics");
const QString kThd = QStringLiteral("thd");
const QString kLeakageDb = QStringLiteral("leakageDb");
const QString kLeakageFrom = QStringLiteral("leakageFrom");
const QString kNotResolved = QStringLiteral("notResolved");
// Added later: a file without them reads as a recording at 44100 without hum or partners.
const QString kSourceRate = QStringLiteral("sourceRate");
const QString kConditions = QStringLiteral("conditions");
const QString kDevice = QStringLiteral("device");
const QString kInputGain = QStringLiteral("inputGain");
const QString kFineCal = QStringLiteral("fineCal");
const QString kCalibration = QStringLiteral("calibration");
const QString kBeyondRecording = QStringLiteral("beyondRecording");
const QString kHarmonicPartners = QStringLiteral("harmonicPartners");
const QString kLeakageBelowDb = QStringLiteral("leakageBelowDb");
const QString kHumFamily = QStringLiteral("humFamily");
const QString kHumDb = QStringLiteral("humDb");
const QString kHumOnTone = QStringLiteral("humOnTone");
const QString kHumTopHz = QStringLiteral("humTopHz");
// Added later: the readings beyond a tonewheel's first exact ones, counted in bins. A file without
// them holds every reading of its run in its frequencies.
const QString kFrequencyBins = QStringLiteral("frequencyBins");

// A list of numbers as the Base64 text of their bytes (little-endian IEEE 754): exact, and written
// in a few microseconds where decimal texts of an hour's ticks take milliseconds.
template <typename Number>
QString numbers(const std::vector<Number>& values) {
    // Left uninitialized because the loop fills every byte: three doubles make 24 bytes, which
    // become 32 characters of Base64.
    QByteArray bytes(static_cast<qsizetype>(values.size() * sizeof(Number)), Qt::Uninitialized);
    char* out = bytes.data();
    for (const Number value : values) {
        const auto little = qToLittleEndian(value);
        // The byte buffer promises no alignment for Number, so the value is copied in rather than
        // stored through a cast pointer.
        std::memcpy(out, &little, sizeof(Number));
        out += sizeof(Number);
    }
    return QString::fromLatin1(bytes.toBase64());
}

// Reverses numbers(). The list is resized to what the text holds, so earlier contents do not
// matter; on false it is left as it was.
template <typename Number>
bool readNumbers(const QJsonValue& value, std::vector<Number>& into) {
    if (!value.isString()) return false;
    // Aborting on errors matters: the default decoding skips characters outside the alphabet, and
    // a damaged text would then yield shifted, wrong numbers instead of a refusal.
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // A length that is no whole multiple of the number's size means a cut text: 20 bytes would be
    // two and a half doubles.
    if (!decoded || decoded.decoded.size() % static_cast<qsizetype>(sizeof(Number)) != 0) return false;
    into.resize(static_cast<size_t>(decoded.decoded.size()) / sizeof(Number));
    for (size_t i = 0; i < into.size(); ++i)
        into[i] = qFromLittleEndian<Number>(decoded.decoded.constData() + i * sizeof(Number));
    return true;
}

// Bins as the Base64 text of their numbers, each an unsigned LEB128 number (7 bits a byte, low
// first): for each bin its index's step from the previous bin's (the first: its index), then its
// count. A steady tone's bins lie side by side with small counts, two or three bytes a bin.
void appendNumber(QByteArray& out, std::uint32_t value) {
    // The top bit marks that another byte follows. 300 leaves as 0xAC (its low seven bits, 0x2C,
    // with the top bit set), then 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7f) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Needs bins in rising order from an index of 0 or more, since the steps are written unsigned.
// Bins 440 (count 3) and 441 (count 5) become the numbers 440, 3, 1, 5 in five bytes, as only 440
// takes two.
QString binsText(const std::vector<FrequencyTally::Bin>& bins) {
    QByteArray bytes;
    std::int32_t previous = 0;
    for (const FrequencyTally::Bin& bin : bins) {
        appendNumber(bytes, static_cast<std::uint32_t>(bin.index - previous));
        appendNumber(bytes, bin.count);
        previous = bin.index;
    }
    return QString::fromLatin1(bytes.toBase64());
}

// Reads one number as appendNumber wrote it, starting at position at and leaving at behind the
// last byte taken, so that calls can follow one another through the buffer.
bool readNumber(const QByteArray& bytes, qsizetype& at, std::uint32_t& value) {
    value = 0;
    for (int shift = 0; shift < 32 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<std::uint8_t>(bytes[at++]);
        // The fifth byte supplies bits 28 to 31, so only its low four bits may be set. The test
        // also refuses a continuation bit here, which keeps a number to five bytes.
        if (shift == 28 && byte > 0x0f) return false;  // beyond 32 bits
        value |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0) return true;
    }
    // Reached only when the bytes run out before one without the top bit: a fifth byte has already
    // returned either way.
    return false;
}

// The bins as binsText wrote them, their order and counts unchecked (FrequencyTally::fromParts
// checks them); none when the tonewheel has none.
bool readBins(const QJsonObject& object, std::vector<FrequencyTally::Bin>& into) {
    // Cleared first, so that a missing key gives an empty list and not the caller's old one.
    into.clear();
    if (!object.contains(kFrequencyBins)) return true;
    const QJsonValue value = object.value(kFrequencyBins);
    if (!value.isString()) return false;
    const auto decoded = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    // 64 bits wide so the sum cannot wrap before it is checked: the highest index kept,
    // 2147483647, plus the largest step, 4294967295, still fits.
    std::int64_t index = 0;
    // No increment here: each readNumber that succeeds moves at on by at least one byte, and a
    // failure leaves the function, so the loop ends. A step without its count is refused.
    for (qsizetype at = 0; at < decoded.decoded.size();) {
        std::uint32_t step = 0, count = 0;
        if (!readNumber(decoded.decoded, at, step) || !readNumber(decoded.decoded, at, count)) return false;
        index += step;
        if (index > std::numeric_limits<std::int32_t>::max()) return false;
        into.push_back({static_cast<std::int32_t>(index), count});
    }
    return true;
}

// JSON numbers are written in their shortest exact form, so these read back exactly too.
QJsonValue optionalNumber(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// Only an explicit null means no value. A missing key gives an undefined value, which is not null,
// and is refused; keys that may be absent go through readAddedNumber.
bool readOptionalNumber(const QJsonValue& value, std::optional<double>& into) {
    if (value.isNull()) {
        into.reset();
        return true;
    }
    if (!value.isDouble()) return false;
    into = value.toDouble();
    return true;
}

// A value a file may lack: absent reads as fallback, a value of another type as no record.
bool readAddedInt(const QJsonObject& object, const QString& key, int fallback, int& into) {
    // toInt gives 0 for a number that is not whole, so 44100.5 passes the type check but arrives
    // as 0.
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) into = fallback;
    else if (value.isDouble()) into = value.toInt();
    else return false;
    return true;
}

// Same rule as readAddedInt, with false as the fixed fallback.
bool readAddedBool(const QJsonObject& object, const QString& key, bool& into) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) into = false;
    else if (value.isBool()) into = value.toBool();
    else return false;
    return true;
}

// An absent key leaves into untouched, unlike in the two readers above, so the caller must pass a
// value that is still empty.
bool readAddedNumber(const QJsonObject& object, const QString& key, std::optional<double>& into) {
    return object.value(key).isUndefined() || readOptionalNumber(object.value(key), into);
}

// Optional values are written as null instead of being left out: that keeps each harmonic at its
// position in the array, and readAnalysis requires the thd and leakageDb keys.
QJsonObject analysisJson(const ToneAnalysis& analysis) {
    QJsonArray partners;
    for (const int tonewheel : analysis.harmonicPartners) partners.append(tonewheel);
    QJsonArray harmonics;
    for (const std::optional<double>& k : analysis.harmonics) harmonics.append(optionalNumber(k));
    QJsonArray notResolved;
    for (const int tonewheel : analysis.notResolved) notResolved.append(tonewheel);
    return QJsonObject{{kSamples, analysis.samples},       {kFrequency, analysis.frequency},
                       {kCents, analysis.cents},           {kHarmonics, harmonics},
                       {kThd, optionalNumber(analysis.thd)}, {kLeakageDb, optionalNumber(analysis.leakageDb)},
                       {kLeakageFrom, analysis.leakageFrom}, {kNotResolved, notResolved},
                       {kBeyondRecording, analysis.beyondRecording}, {kHarmonicPartners, partners},
                       {kLeakageBelowDb, optionalNumber(analysis.leakageBelowDb)}, {kHumFamily, analysis.humFamily},
                       {kHumDb, optionalNumber(analysis.humDb)}, {kHumOnTone, analysis.humOnTone},
                       {kHumTopHz, analysis.humTopHz}};
}

std::optional<ToneAnalysis> readAnalysis(const QJsonObject& object) {
    ToneAnalysis analysis;
    // toArray turns a missing or differently typed value into an empty array, so comparing the
    // sizes below stands in for a type check.
    const QJsonArray harmonics = object.value(kHarmonics).toArray();
    // The keys a file has held from the start must be present with the right type, the added ones
    // may be absent. The readers fill analysis while the condition is evaluated; after a failure
    // the half-filled object is dropped.
    if (!object.value(kSamples).isDouble() || !object.value(kFrequency).isDouble() || !object.value(kCents).isDouble() ||
        !object.value(kLeakageFrom).isDouble() || !object.value(kNotResolved).isArray() ||
        harmonics.size() != static_cast<qsizetype>(analysis.harmonics.size()) ||
        !readOptionalNumber(object.value(kThd), analysis.thd) ||
        !readOptionalNumber(object.value(kLeakageDb), analysis.leakageDb) ||
        !readAddedBool(object, kBeyondRecording, analysis.beyondRecording) ||
        !readAddedNumber(object, kLeakageBelowDb, analysis.leakageBelowDb) ||
        !readAddedInt(object, kHumFamily, 0, analysis.humFamily) || !readAddedNumber(object, kHumDb, analysis.humDb) ||
        !readAddedBool(object, kHumOnTone, analysis.humOnTone) || !readAddedInt(object, kHumTopHz, 0, analysis.humTopHz))
        return std::nullopt;
    // Without the key the partners keep the values a new ToneAnalysis has. With it, their count
    // must match and each must be a number.
    if (object.contains(kHarmonicPartners)) {
        const QJsonArray partners = object.value(kHarmonicPartners).toArray();
        if (partners.size() != static_cast<qsizetype>(analysis.harmonicPartners.size())) return std::nullopt;
        for (size_t k = 0; k < analysis.harmonicPartners.size(); ++k) {
            const QJsonValue partner = partners[static_cast<qsizetype>(k)];
            if (!partner.isDouble()) return std::nullopt;
            analysis.harmonicPartners[k] = partner.toInt();
        }
    }
    analysis.samples = object.value(kSamples).toInt();
    analysis.frequency = object.value(kFrequency).toDouble();
    analysis.cents = object.value(kCents).toDouble();
    analysis.leakageFrom = object.value(kLeakageFrom).toInt();
    // A null entry stays a harmonic without a value; any other type that is not a number drops the
    // whole analysis.
    for (size_t k = 0; k < analysis.harmonics.size(); ++k)
        if (!readOptionalNumber(harmonics[static_cast<qsizetype>(k)], analysis.harmonics[k])) return std::nullopt;
    for (const QJsonValue& tonewheel : object.value(kNotResolved).toArray()) {
        if (!tonewheel.isDouble()) return std::nullopt;
        analysis.notResolved.push_back(tonewheel.toInt());
    }
    return analysis;
}

}  // namespace

// Walks the tonewheels in rising order and skips those with neither a reading nor a clip. Optional
// parts get a key only when they exist, which is how the reader tells that there were none.
QJsonObject RunRecordToJson(const RunRecord& record) {
    QJsonArray tonewheels;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const RunRecord::History& history = record.history(t);
        if (history.frequencies.empty() && !history.clipped) continue;
        QJsonObject tonewheel{{kNumber, t},
                              {kFrequencies, numbers(history.frequencies.exactReadings())},
                              {kClipped, history.clipped},
                              {kLongestStretch, history.longestStretch},
                              {kSourceRate, history.sourceRate}};
        if (!history.frequencies.bins().empty()) tonewheel.insert(kFrequencyBins, binsText(history.frequencies.bins()));
        if (history.analysis) tonewheel.insert(kAnalysis, analysisJson(*history.analysis));
        if (const auto& c = history.conditions)
            tonewheel.insert(kConditions, QJsonObject{{kDevice, c->device}, {kInputGain, c->inputGain}, {kFineCal, c->fineCal},
                                                      {kCalibration, c->calibration}});
        tonewheels.append(tonewheel);
    }
    // This rate is the one for ticks still to come; the rate in each entry belongs to the ticks
    // already recorded, and the two may differ.
    return QJsonObject{{kTonewheels, tonewheels}, {kSourceRate, record.sourceRate()}};
}

// All or nothing: a single bad entry returns nullopt, so a caller never gets a record with some
// tonewheels silently left out.
std::optional<RunRecord> RunRecordFromJson(const QJsonObject& object) {
    const QJsonValue tonewheels = object.value(kTonewheels);
    if (!tonewheels.isArray()) return std::nullopt;
    RunRecord record;
    int sourceRate = kSampleRate;
    // A file without the key gets 44100. A rate that is not a whole number reads as 0 and is
    // refused together with negative ones.
    if (!readAddedInt(object, kSourceRate, kSampleRate, sourceRate) || sourceRate <= 0) return std::nullopt;
    record.setSourceRate(sourceRate);
    for (const QJsonValue& entry : tonewheels.toArray()) {
        const QJsonObject tonewheel = entry.toObject();
        // An entry that is no object, or has no number, ends up as 0 here and fails the range
        // check below, which must come before number is used as an index.
        const int number = tonewheel.value(kNumber).toInt(0);
        RunRecord::History history;
        std::vector<double> readings;
        std::vector<FrequencyTally::Bin> bins;
        if (number < 1 || number > kMeasuredTonewheels || !readNumbers(tonewheel.value(kFrequencies), readings) ||
            !readBins(tonewheel, bins) || !tonewheel.value(kClipped).isBool() || !tonewheel.value(kLongestStretch).isDouble())
            return std::nullopt;
        // Decoding only proved the texts well formed; this call judges the bins and readings
        // themselves, and an empty result refuses the file.
        std::optional<FrequencyTally> frequencies = FrequencyTally::fromParts(bins, readings);
        if (!frequencies) return std::nullopt;
        history.frequencies = std::move(*frequencies);
        history.clipped = tonewheel.value(kClipped).toBool();
        history.longestStretch = tonewheel.value(kLongestStretch).toInt();
        // The fallback is 0, History's mark for no rate yet, not the 44100 used for the record as
        // a whole.
        if (!readAddedInt(tonewheel, kSourceRate, 0, history.sourceRate)) return std::nullopt;
        if (tonewheel.contains(kAnalysis)) {
            history.analysis = readAnalysis(tonewheel.value(kAnalysis).toObject());
            // An analysis that is present but unreadable refuses the file, rather than passing for
            // a tonewheel that had none.
            if (!history.analysis) return std::nullopt;
        }
        // Conditions may be absent, but once present all four fields must have their type.
        if (tonewheel.contains(kConditions)) {
            const QJsonObject c = tonewheel.value(kConditions).toObject();
            if (!c.value(kDevice).isString() || !c.value(kInputGain).isDouble() || !c.value(kFineCal).isDouble() ||
                !c.value(kCalibration).isString())
                return std::nullopt;
            history.conditions = TonewheelConditions{c.value(kDevice).toString(), c.value(kInputGain).toDouble(),
                                                     c.value(kFineCal).toDouble(), c.value(kCalibration).toString()};
        }
        record.setHistory(number, history);
    }
    // RunRecord cannot be copied, so it is moved into the optional.
    return record;
}

}  // namespace ws
