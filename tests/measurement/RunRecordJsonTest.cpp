// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

#include "measurement/RunRecordJson.h"

namespace ws {
namespace {

// An analysis with measured and unmeasured values: empty stays empty, numbers come back exactly.
ToneAnalysis sampleAnalysis() {
    ToneAnalysis analysis;
    analysis.samples = 66150;
    analysis.frequency = 440.00123456789;
    // Neither this nor 1.0 / 7.0 below has a finite decimal form, so a text with too few digits
    // comes back as a different double.
    analysis.cents = -0.1 / 3.0;
    // The gaps lie between and after measured values, so a reader that dropped empty entries would
    // shift 2e-5 from k5 to k4.
    analysis.harmonics = {1.0 / 7.0, 0.25, std::nullopt, 2e-5, std::nullopt, std::nullopt};
    analysis.thd = 0.2886;
    analysis.leakageDb = std::nullopt;
    analysis.leakageFrom = 0;
    analysis.notResolved = {57, 69};
    analysis.harmonicPartners = {0, 0, 85, 0, 0, 0};
    analysis.leakageBelowDb = -80.0;
    analysis.humFamily = 60;
    analysis.humDb = -31.25;
    analysis.humOnTone = true;
    analysis.humTopHz = 360;
    return analysis;
}

// Values that a decimal text with too few digits would not give back.
RunRecord sampleRun() {
    RunRecord run;
    // Differs from the 44100 that a record without a rate reads back as, so a lost rate shows.
    run.setSourceRate(11025);
    // No rate is given for this tonewheel, unlike 45 below. The last reading differs from 32.7
    // only in the twelfth decimal place.
    run.setHistory(1, {{32.703195662574829, 100.0 / 3.0, 32.7 + 1e-12}, false, 22050, std::nullopt});
    // The one entry with an analysis, a rate and conditions of its own; its 8000 must not be
    // replaced by the record's 11025.
    run.setHistory(45, {{440.0}, true, 66150, sampleAnalysis(), 8000, TonewheelConditions{"Monitor of Null Output", 87.5, -3.25, "calibrated 17 Dec 2026 against 100.0 mV pp"}});
    run.setHistory(91, {{}, true, 0, std::nullopt});  // clipped before any valid tick
    FrequencyTally binned;  // more readings than are kept exactly
    // The readings cycle through 29 steps of 0.013 cent, from 0 to 0.364 cent above 523.25 Hz, so
    // many of the 200 are equal and the tally has to keep counts as well as values.
    for (int i = 0; i < 200; ++i) binned.add(523.25 * std::exp2(0.013 * (i % 29) / 1200.0));
    run.setHistory(60, {binned, false, 0, std::nullopt});
    return run;
}

TEST(RunRecordJsonTest, ReadingsBinsAndAnalysisReadBackExactlyThroughTheFileText) {
    const RunRecord run = sampleRun();
    // Going through the text, not just the JSON objects, brings the writing and parsing of the
    // numbers into the test.
    const QByteArray text = QJsonDocument(RunRecordToJson(run)).toJson(QJsonDocument::Compact);
    const std::optional<RunRecord> back = RunRecordFromJson(QJsonDocument::fromJson(text).object());
    ASSERT_TRUE(back.has_value());
    // Covers the tonewheels without readings too: they must come back as empty as they were.
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(back->history(t).frequencies, run.history(t).frequencies);
        EXPECT_EQ(back->history(t).clipped, run.history(t).clipped);
        EXPECT_EQ(back->history(t).longestStretch, run.history(t).longestStretch);
        // Compares only whether there is an analysis; the contents of the one at 45 follow below.
        EXPECT_EQ(back->history(t).analysis.has_value(), run.history(t).analysis.has_value());
    }
    const ToneAnalysis& analysis = *back->history(45).analysis;
    // Built anew by the same function, so the expected values have not been through the JSON.
    // EXPECT_EQ on doubles allows no rounding error.
    const ToneAnalysis expected = sampleAnalysis();
    EXPECT_EQ(analysis.samples, expected.samples);
    EXPECT_EQ(analysis.frequency, expected.frequency);
    EXPECT_EQ(analysis.cents, expected.cents);
    EXPECT_EQ(analysis.harmonics, expected.harmonics);
    EXPECT_EQ(analysis.thd, expected.thd);
    EXPECT_EQ(analysis.leakageDb, expected.leakageDb);
    EXPECT_EQ(analysis.notResolved, expected.notResolved);
    EXPECT_EQ(analysis.harmonicPartners, expected.harmonicPartners);
    EXPECT_EQ(analysis.leakageBelowDb, expected.leakageBelowDb);
    EXPECT_EQ(analysis.humFamily, expected.humFamily);
    EXPECT_EQ(analysis.humDb, expected.humDb);
    EXPECT_EQ(analysis.humOnTone, expected.humOnTone);
    EXPECT_EQ(analysis.humTopHz, expected.humTopHz);
    EXPECT_EQ(analysis.beyondRecording, expected.beyondRecording);
    EXPECT_EQ(back->sourceRate(), 11025);
    EXPECT_EQ(back->tonewheel(45).sourceRate, 8000);
    EXPECT_EQ(back->tonewheel(1).sourceRate, 11025) << "its ticks' rate not kept: the record's";
    // From here on, values the record derives from its histories are compared, such as the missing
    // tonewheels and the frequency of each run.
    EXPECT_EQ(back->missing(), run.missing());
    EXPECT_EQ(back->tonewheel(1).frequency, run.tonewheel(1).frequency);
    EXPECT_EQ(back->tonewheel(45).frequency, run.tonewheel(45).frequency);
    // Without bins, the comparisons for tonewheel 60 would say nothing about how bins are stored.
    ASSERT_FALSE(back->history(60).frequencies.bins().empty());
    EXPECT_EQ(back->tonewheel(60).validTicks, 200);
    EXPECT_EQ(back->tonewheel(60).frequency, run.tonewheel(60).frequency);
    EXPECT_EQ(back->tonewheel(45).conditions, run.tonewheel(45).conditions);
    EXPECT_TRUE(back->tonewheel(45).conditions);
    EXPECT_FALSE(back->tonewheel(1).conditions);
}

TEST(RunRecordJsonTest, WhatIsNoRecordIsRefused) {
    // Little-endian doubles, as the file holds them.
    const auto doubles = [](std::vector<double> values) {
        // Takes the raw bytes of the doubles, 8 for each, so the text is right only on a
        // little-endian machine.
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(values.data()),
                                              static_cast<qsizetype>(values.size() * sizeof(double))).toBase64());
    };
    const auto tonewheel = [](const QJsonValue& number, const QJsonValue& frequencies, const QJsonValue& clipped,
                              const QJsonObject& extra = {}) {
        // Builds a record with a single entry that is valid unless an argument spoils it, so each
        // case below has one reason to be refused. Keys in extra are added, or replace those of
        // the same name.
        QJsonObject entry{{"number", number}, {"frequencies", frequencies}, {"clipped", clipped}, {"longestStretch", 0}};
        for (auto i = extra.begin(); i != extra.end(); ++i) entry.insert(i.key(), i.value());
        return QJsonObject{{"tonewheels", QJsonArray{entry}}};
    };
    const QString one = doubles({440.0});
    // Only the empty harmonics list is wrong here. The nulls for thd and leakageDb are allowed, as
    // the older record at the end shows by being read with them.
    const QJsonObject noHarmonics{{"samples", 100}, {"frequency", 440.0}, {"cents", 0.0}, {"harmonics", QJsonArray{}},
                                  {"thd", QJsonValue()}, {"leakageDb", QJsonValue()}, {"leakageFrom", 0},
                                  {"notResolved", QJsonArray{}}};
    const struct {
        const char* what;
        QJsonObject object;
    } cases[] = {
        {"no list", QJsonObject{}},
        {"tonewheel 0", tonewheel(0, one, false)},
        {"tonewheel 92", tonewheel(92, one, false)},
        {"no Base64", tonewheel(3, "%%%%", false)},
        {"part of a number", tonewheel(3, QString::fromLatin1(QByteArray(5, 'x').toBase64()), false)},
        {"decimal numbers", tonewheel(3, QJsonArray{440.0}, false)},
        {"no clip flag", tonewheel(3, one, QJsonValue())},
        {"an analysis without its harmonics", tonewheel(3, one, false, {{"analysis", noHarmonics}})},
        {"a rate that is no number", tonewheel(3, one, false, {{"sourceRate", "fast"}})},
        {"a bin cut off", tonewheel(3, one, false, {{"frequencyBins", QString::fromLatin1(QByteArray("\x05\x81").toBase64())}})},
        {"a bin's number too long", tonewheel(3, one, false, {{"frequencyBins", QString::fromLatin1(QByteArray("\x05\xff\xff\xff\xff\x7f").toBase64())}})},
        {"bins that are no text", tonewheel(3, one, false, {{"frequencyBins", 12}})},
        {"a reading of 0 Hz", tonewheel(3, doubles({0.0}), false)},
    };
    // The numbers 0 and 92 lie just outside the valid 1 to 91, and the 5 bytes of "part of a
    // number" are fewer than the 8 of one double.
    for (const auto& c : cases) EXPECT_FALSE(RunRecordFromJson(c.object).has_value()) << c.what;
    // The counterpart to the refusals: the same builder with good values is read, so it is not the
    // entry's basic form that gets the cases above refused.
    const std::optional<RunRecord> read = RunRecordFromJson(tonewheel(3, one, true));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->history(3).frequencies, FrequencyTally{440.0});
    EXPECT_TRUE(read->history(3).clipped);

    // A record written before the rate, the hum and the partners were kept reads as a recording at
    // 44100 without them.
    QJsonObject older = noHarmonics;
    QJsonArray six;
    for (int k = 0; k < 6; ++k) six.append(QJsonValue());
    older.insert("harmonics", six);
    const std::optional<RunRecord> old = RunRecordFromJson(tonewheel(3, one, false, {{"analysis", older}}));
    ASSERT_TRUE(old.has_value());
    // Neither the record nor the entry names a rate, so both fall back to 44100.
    EXPECT_EQ(old->sourceRate(), 44100);
    EXPECT_EQ(old->tonewheel(3).sourceRate, 44100);
    // The missing hum reads as family 0 and the missing leakage limit as no value, not as 0 dB.
    EXPECT_EQ(old->history(3).analysis->humFamily, 0);
    EXPECT_FALSE(old->history(3).analysis->leakageBelowDb.has_value());
}

}  // namespace
}  // namespace ws
