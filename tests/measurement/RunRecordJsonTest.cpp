#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "measurement/RunRecordJson.h"

namespace ws {
namespace {

// Values that a decimal text with too few digits would not give back.
RunRecord sampleRun() {
    RunRecord run;
    run.setHistory(1, {{32.703195662574829, 1.0 / 3.0, 32.7 + 1e-12}, {-41.25f, -60.123456f, 0.1f}, false});
    run.setHistory(45, {{440.0}, {-3.0f / 7.0f}, true});
    run.setHistory(91, {{}, {}, true});  // clipped before any valid tick
    return run;
}

TEST(RunRecordJsonTest, EveryTickReadsBackExactlyThroughTheFileText) {
    const RunRecord run = sampleRun();
    const QByteArray text = QJsonDocument(RunRecordToJson(run)).toJson(QJsonDocument::Compact);
    const std::optional<RunRecord> back = RunRecordFromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value());
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(back->history(t).frequencies, run.history(t).frequencies);
        EXPECT_EQ(back->history(t).leakages, run.history(t).leakages);
        EXPECT_EQ(back->history(t).clipped, run.history(t).clipped);
    }
    EXPECT_EQ(back->missing(), run.missing());
    EXPECT_EQ(back->tonewheel(1).frequency, run.tonewheel(1).frequency);
    EXPECT_EQ(back->tonewheel(45).leakageDb, run.tonewheel(45).leakageDb);
}

TEST(RunRecordJsonTest, WhatIsNoRecordIsRefused) {
    // Little-endian doubles and floats, as the file holds them.
    const auto doubles = [](std::vector<double> values) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(values.data()),
                                              static_cast<qsizetype>(values.size() * sizeof(double))).toBase64());
    };
    const auto floats = [](std::vector<float> values) {
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(values.data()),
                                              static_cast<qsizetype>(values.size() * sizeof(float))).toBase64());
    };
    const auto tonewheel = [](const QJsonValue& number, const QJsonValue& frequencies, const QJsonValue& leakages,
                              const QJsonValue& clipped) {
        return QJsonObject{{"tonewheels", QJsonArray{QJsonObject{
                                              {"number", number}, {"frequencies", frequencies}, {"leakages", leakages}, {"clipped", clipped}}}}};
    };
    const QString one = doubles({440.0}), oneLeak = floats({-60.0f});
    const struct {
        const char* what;
        QJsonObject object;
    } cases[] = {
        {"no list", QJsonObject{}},
        {"tonewheel 0", tonewheel(0, one, oneLeak, false)},
        {"tonewheel 92", tonewheel(92, one, oneLeak, false)},
        {"lists of different lengths", tonewheel(3, doubles({1.0, 2.0}), oneLeak, false)},
        {"no Base64", tonewheel(3, "%%%%", oneLeak, false)},
        {"part of a number", tonewheel(3, QString::fromLatin1(QByteArray(5, 'x').toBase64()), oneLeak, false)},
        {"decimal numbers", tonewheel(3, QJsonArray{440.0}, oneLeak, false)},
        {"no clip flag", tonewheel(3, one, oneLeak, QJsonValue())},
    };
    for (const auto& c : cases) EXPECT_FALSE(RunRecordFromJson(c.object).has_value()) << c.what;
    const std::optional<RunRecord> read = RunRecordFromJson(tonewheel(3, one, oneLeak, true));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->history(3).frequencies, std::vector<double>{440.0});
}

}  // namespace
}  // namespace ws
