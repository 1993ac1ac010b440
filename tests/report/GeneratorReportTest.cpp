// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "common/RecordingCanvas.h"
#include "graph/GraphPrinting.h"
#include "measurement/Tonewheels.h"
#include "report/GeneratorReport.h"
#include "report/ReportFiles.h"
#include "report/ReportPrinting.h"
#include "table/LevelTable.h"
#include "tests/PlantedTones.h"

namespace ws {
namespace {

class GeneratorReportTest : public ::testing::Test {
protected:
    MeasurementState state;
    LevelTable table{state};
    RunRecord record;

    void SetUp() override { table.resetToDefault(); }

    // Valid ticks of tonewheel at cents from its nominal frequency, too few to be analysed.
    void measure(int tonewheel, double cents, int ticks = 1) {
        state.DetectedTonewheel = tonewheel;
        state.MeasuredFrequency = TonewheelFreq[static_cast<size_t>(tonewheel)] * std::exp2(cents / 1200.0);
        for (int i = 0; i < ticks; ++i) record.addValidTick(state, 1.0);
    }
    void setRow(int tonewheel, const char* ref, const char* level, const char* distort) {
        table.setCell(ColRef, tonewheel, ref);
        table.setCell(ColLevel, tonewheel, level);
        table.setCell(ColDistort, tonewheel, distort);
    }
    GeneratorReport build(const ReportLimits& limits = {}) { return BuildGeneratorReport(table, record, limits, "Table: t.vra"); }
};

TEST_F(GeneratorReportTest, FlagsFollowTheLimits) {
    struct Case {
        int tonewheel;
        const char* ref;
        const char* level;
        const char* distort;
        double cents;
        QStringList flags;
    } const cases[] = {
        {20, "10", "10", "1", 0.0, {}},
        {21, "10", "7", "1", 0.0, {"low"}},           // -3.1 dB
        {22, "10", "7.2", "1", 0.0, {}},              // -2.9 dB
        {23, "10", "14.2", "1", 0.0, {"high"}},       // +3.05 dB
        {24, "10", "0", "1", 0.0, {"low"}},           // nothing where a reference is
        {25, "0", "50", "1", 0.0, {}},                // no reference
        {26, "10", "10", "10.5", 0.0, {"distorted"}},
        {27, "10", "10", "10", 0.0, {}},              // not above the limit
        {5, "10", "10", "40", 0.0, {}},               // the pedal range's complex tonewheels
        {30, "10", "10", "1", 21.0, {"off-pitch"}},
        {31, "10", "10", "1", -19.5, {}},
        {6, "10", "10", "1", 25.0, {"off-pitch"}},    // measured against the generator's pitch too
    };
    for (int t = 40; t <= 44; ++t) measure(t, 0.0);  // the generator's pitch: 0 cents
    for (const Case& c : cases) {
        setRow(c.tonewheel, c.ref, c.level, c.distort);
        measure(c.tonewheel, c.cents);
    }
    const GeneratorReport report = build();
    ASSERT_EQ(report.rows.size(), 91u);
    ASSERT_TRUE(report.pitchCents.has_value());
    EXPECT_NEAR(*report.pitchCents, 0.0, 1e-9);
    for (const Case& c : cases) {
        const ReportRow& row = report.rows[static_cast<size_t>(c.tonewheel - 1)];
        EXPECT_EQ(row.tonewheel, c.tonewheel);
        EXPECT_EQ(row.flags, c.flags) << c.tonewheel << ": " << row.flags.join(' ').toStdString();
    }
    EXPECT_EQ(report.rows[0].flags, QStringList{"not-measured"});

    ReportLimits strict;
    strict.levelDb = 1.0;
    strict.thdPercent = 0.5;
    const GeneratorReport stricter = build(strict);
    EXPECT_EQ(stricter.rows[21].flags, (QStringList{"low", "distorted"}));  // 22: -2.9 dB, THD 1
}

TEST_F(GeneratorReportTest, PitchIsTheMedianOverTonewheelsThirteenAndUp) {
    EXPECT_FALSE(build().pitchCents.has_value());
    measure(3, 40.0);  // pedal range: not part of the pitch
    EXPECT_FALSE(build().pitchCents.has_value());
    measure(13, 10.0);
    measure(50, 12.0);
    measure(91, 30.0);
    measure(60, 14.0);
    EXPECT_NEAR(*build().pitchCents, 13.0, 1e-6);
}

TEST_F(GeneratorReportTest, CsvRowsAndSummary) {
    setRow(46, "12.5", "10.3", "2.5");
    table.setCell(ColK2, 46, "2.4");
    table.setCell(ColK2 + 1, 46, ".7");
    measure(46, 15.0, 3);
    for (int t = 47; t <= 87; ++t) measure(t, 15.0);
    const QStringList lines = QString::fromUtf8(ReportCsv(build())).split("\r\n");
    ASSERT_EQ(lines.size(), 1 + 91 + 10 + 1 + 1);  // header, rows, summary, verdict, and the empty text after the last CRLF
    EXPECT_EQ(lines[0], kReportCsvHeader);
    const double frequency = TonewheelFreq[46] * std::exp2(15.0 / 1200.0);
    // Not analysed: the table's harmonics, and no leakage.
    EXPECT_EQ(lines[46], QStringLiteral("46,A4,3,,10.3,12.5,%1,%2,15.00,2.50,2.40,0.70,0.00,0.00,0.00,0.00,,,,,60 ms,,,,")
                             .arg(20 * std::log10(10.3 / 12.5), 0, 'f', 2)
                             .arg(frequency, 0, 'f', 3));
    EXPECT_EQ(lines[1], "1,C1,0,,,0,,,,,,,,,,,,,,not-measured,,,,,");
    EXPECT_EQ(lines[92], "# tonewheels measured: 42 of 91; missing: 1-45 88-91");
    EXPECT_EQ(lines[93], "# rows: 42 from this run; 0 from the table (its levels and harmonics as they stand); 49 not measured");
    EXPECT_EQ(lines[94], "# generator pitch: +15.00 cents (median over the measured tonewheels 13 to 91)");
    EXPECT_EQ(lines[95], "# analysis: 4-term Blackman-Harris window over the longest steady stretch of each tonewheel of this "
                         "run (0.5 to 1.5 s); each line's level from the power over its main lobe; steady under 0.5 s and not "
                         "analysed: 46-87");
    EXPECT_EQ(lines[96], "# THD and k2 to k7: from the analysis in 0 rows; from the table's 60 ms readings in 42 rows "
                         "(empty where the instrument does not reach them and in the pedal range where it cannot part them)");
    EXPECT_TRUE(lines[97].startsWith("# leakage: from the analysis only; ")) << lines[97].toStdString();
    EXPECT_EQ(lines[98], "# limits: level 3 dB; THD 10 %; leakage -35 dB; off-pitch 20 cents");
    EXPECT_EQ(lines[99], "# conditions: Table: t.vra");
    EXPECT_EQ(lines[100], "# recording: 44100 samples per second");
    EXPECT_EQ(lines[101], "# mains hum: not measured (no row analysed)");
    EXPECT_EQ(lines[102], "# verdict: no tonewheel needs attention; flags: not-measured 49");
    EXPECT_EQ(lines[103], "");
}

TEST(FormatReportValueTest, FixedDecimalsAndNoSignOnZero) {
    struct Case {
        std::optional<double> value;
        int decimals;
        const char* text;
    } const cases[] = {{std::nullopt, 2, ""}, {-0.001, 2, "0.00"}, {-0.004, 1, "0.0"}, {-0.005, 2, "-0.01"}, {12.345, 1, "12.3"}, {-40.04, 1, "-40.0"}};
    for (const Case& c : cases) EXPECT_EQ(FormatReportValue(c.value, c.decimals), c.text) << c.text;
}

// A table opened or typed and nothing measured in this run: the rows describe the table.
TEST_F(GeneratorReportTest, RowsNotMeasuredInThisRunDescribeTheTable) {
    for (int t = 1; t <= kMeasuredTonewheels; ++t) setRow(t, "12", "12", "1.5");
    table.setCell(ColLevel, 30, "");
    table.setCell(ColLevel, 31, "0");
    setRow(40, "12", "8", "4");
    table.setCell(ColK2, 40, "3.5");
    table.setCell(ColK2 + 1, 40, "2");
    // The 60 ms instrument searches no harmonic of tonewheel 80 (its 2nd, 6.3 kHz, lies beyond its
    // view), nor the 4th and up of tonewheel 65: the table's 0 and Distort there are no readings.
    setRow(80, "12", "12", "40");
    const GeneratorReport report = build();

    const ReportRow& low = report.rows[39];
    EXPECT_EQ(low.source, RowSource::Table);
    EXPECT_EQ(low.flags, (QStringList{"from-table", "low"}));
    EXPECT_EQ(low.level, 8.0);
    EXPECT_NEAR(*low.vsReference, 20 * std::log10(8.0 / 12.0), 1e-9);
    EXPECT_EQ(low.harmonics[0], 3.5);
    EXPECT_EQ(low.harmonics[1], 2.0);
    EXPECT_EQ(low.thd, 4.0);
    EXPECT_FALSE(low.frequency || low.cents || low.leakageDb);
    for (const int t : {30, 31}) {
        EXPECT_EQ(report.rows[static_cast<size_t>(t - 1)].flags, QStringList{"not-measured"}) << t;
        EXPECT_FALSE(report.rows[static_cast<size_t>(t - 1)].level.has_value()) << t;
    }
    const ReportRow& high = report.rows[79];
    EXPECT_EQ(high.flags, QStringList{"from-table"});
    EXPECT_FALSE(high.thd.has_value());
    for (const auto& k : high.harmonics) EXPECT_FALSE(k.has_value());
    const ReportRow& middle = report.rows[64];
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(middle.harmonics[i].has_value(), i < 2) << "k" << i + 2;

    const QStringList lines = QString::fromUtf8(ReportCsv(report)).split("\r\n");
    EXPECT_EQ(lines[80], "80,G7,0,,12,12,0.00,,,,,,,,,,,,,from-table,,,,,");
    EXPECT_EQ(lines[30], "30,F3,0,,,12,,,,,,,,,,,,,,not-measured,,,,,");
    EXPECT_EQ(lines[93], "# rows: 0 from this run; 89 from the table (its levels and harmonics as they stand); 2 not measured");
}

// Rows measured over a steady stretch take THD, k2 to k7 and leakage from its analysis, not from
// the table; leaking is set exactly where the planted line lies more than 1 dB above the limit.
TEST_F(GeneratorReportTest, AnalysedRowsTakeHarmonicsAndLeakageFromTheAnalysis) {
    struct Case {
        int tonewheel;
        int other;       // the tonewheel leaking in
        double planted;  // dB
        bool resolved;
    } const cases[] = {
        {40, 41, -20.0, true}, {50, 47, -26.0, true}, {60, 67, -35.0, true}, {25, 66, -45.0, true},
        {62, 74, -20.0, false},  // the octave partner lies on k2
    };
    for (const Case& c : cases) {
        const double f = TonewheelFreq[static_cast<size_t>(c.tonewheel)];
        MeasureSteadyTone(record, state, c.tonewheel,
                          PlantedTone({{f, 9000.0}, {2 * f, 9000.0 * 0.02, 0.3},
                                       {TonewheelFreq[static_cast<size_t>(c.other)], 9000.0 * DbToRatio(c.planted), 1.3}},
                                      1.7));
        setRow(c.tonewheel, "10", "10", "30");  // what the 60 ms ticks wrote
    }
    for (const double limit : {-30.0, -40.0}) {
        ReportLimits limits;
        limits.leakageDb = limit;
        const GeneratorReport report = build(limits);
        for (const Case& c : cases) {
            const ReportRow& row = report.rows[static_cast<size_t>(c.tonewheel - 1)];
            EXPECT_EQ(row.analysedSamples, 66150) << c.tonewheel;
            if (c.resolved) {
                ASSERT_TRUE(row.leakageDb.has_value()) << c.tonewheel;
                EXPECT_NEAR(*row.harmonics[0], 2.0, 0.06) << c.tonewheel;
                EXPECT_NEAR(*row.thd, 2.0, 0.06) << c.tonewheel;
                EXPECT_FALSE(row.flags.contains("distorted")) << c.tonewheel;
                EXPECT_NEAR(*row.leakageDb, c.planted, 1.0) << c.tonewheel;
                EXPECT_EQ(row.leakageFrom, c.other) << c.tonewheel;
            } else {
                // Its line is read as part of k2.
                EXPECT_GT(*row.harmonics[0], 10.0) << c.tonewheel;
                EXPECT_EQ(LeakageText(row), "< -80") << c.tonewheel;
                EXPECT_TRUE(std::find(row.notResolved.begin(), row.notResolved.end(), c.other) != row.notResolved.end());
            }
            EXPECT_EQ(row.flags.contains("leaking"), c.resolved && c.planted > limit + 1.0) << c.tonewheel << " at " << limit;
        }
    }
    const QStringList lines = QString::fromUtf8(ReportCsv(build())).split("\r\n");
    const QStringList cells = lines[40].split(',');
    EXPECT_EQ(cells[3], "1.5");  // analysis_s
    EXPECT_EQ(cells[17], "41");  // leakage_from
    EXPECT_EQ(lines[62].split(',')[18].split(' ').contains("74"), true) << lines[62].toStdString();  // not_resolved
    EXPECT_TRUE(lines[95].contains("; 1.5 s: 5")) << lines[95].toStdString();
    EXPECT_TRUE(lines[96].startsWith("# THD and k2 to k7: from the analysis in 5 rows; from the table's 60 ms readings in 0 rows"))
        << lines[96].toStdString();
}

// Mains hum at -30 dB under ordinary tones: measured and named in the summary, no row leaking
// from it, a real neighbour still named; a gap holding only hum is flagged hum.
TEST_F(GeneratorReportTest, HumIsMeasuredAndFlagsOnlyTheRowsItLiesOn) {
    std::vector<Partial> hum;
    for (int n = 1; n * 50 <= 1000; ++n) hum.push_back({n * 50.0, 9000.0 * DbToRatio(-30.0), 0.4 * n});
    const auto with = [&hum](std::vector<Partial> partials) {
        partials.insert(partials.end(), hum.begin(), hum.end());
        return partials;
    };
    MeasureSteadyTone(record, state, 46, PlantedTone(with({{TonewheelFreq[46], 9000.0}, {TonewheelFreq[47], 9000.0 * DbToRatio(-26.0), 1.0}}), 1.7));
    MeasureSteadyTone(record, state, 40, PlantedTone(with({{TonewheelFreq[40], 9000.0}}), 1.7));
    MeasureSteadyTone(record, state, 32, PlantedTone(hum, 1.7));
    setRow(46, "0", "10", "1");
    setRow(40, "0", "10", "1");
    setRow(32, "0", "0.3", "1");
    // Read by a few ticks only, at 50 Hz: the hum's own line, where pedal tonewheel 8 is searched.
    measure(8, 1200.0 * std::log2(50.0 / TonewheelFreq[8]), 3);
    setRow(8, "0", "10", "1");
    const GeneratorReport report = build();
    EXPECT_EQ(report.rows[7].flags, (QStringList{"off-pitch", "hum"}));
    // Tonewheels whose lines lie on the hum's (20 at 98 Hz, 42 at 349 Hz, ...) cannot be read.
    EXPECT_EQ(report.rows[45].flags, (QStringList{"leaking", "not-resolved"}));
    EXPECT_EQ(report.rows[45].leakageFrom, 47);
    EXPECT_EQ(report.rows[39].flags, QStringList{"not-resolved"});
    // Its "tone" is the 4th line of hum, 35 cents above 196 Hz, its "harmonics" the lines above.
    EXPECT_EQ(report.rows[31].flags, (QStringList{"distorted", "off-pitch", "not-resolved", "hum"}));
    EXPECT_EQ(report.humFamily, 50);
    const QString line = ReportSummaryLines(report).filter("mains hum: ").value(0);
    const QString prefix = "mains hum: 50 Hz and its harmonics found up to 1000 Hz in 3 of 3 rows analysed; ";
    ASSERT_TRUE(line.startsWith(prefix)) << line.toStdString();
    // 20 lines at -30 dB: 1.41 mV under a 10 mV tone, -17 dB.
    ASSERT_TRUE(report.humMv && report.humDb);
    EXPECT_NEAR(*report.humMv, 1.41, 0.1);
    EXPECT_NEAR(*report.humDb, -17.0, 0.7);
    const QStringList verdict = ReportVerdictLines(report);
    EXPECT_EQ(verdict.value(0),
              "verdict: 3 tonewheels need attention; flags: not-measured 87; distorted 1; off-pitch 2; leaking 1; not-resolved 3; hum 2");
    // The hum is named once, with the rows whose values it moved; no row needs attention for it.
    EXPECT_EQ(verdict.filter("hum: ").value(0), "hum: mains 50 Hz at 1.414 mV (-17.0 dB against the median tone); it moved the values of 8 32");
    EXPECT_FALSE(verdict.filter("attention: 32 G3: ").value(0).contains("hum"));
    EXPECT_TRUE(verdict.filter("attention: 46 A4: tonewheel 47 leaks in at -26.").size() == 1) << verdict.join('\n').toStdString();
}

// A line that cannot be read is never reported as below anything: the row says which
// tonewheels are not known, in the CSV and the PDF, and the verdict counts such rows.
TEST_F(GeneratorReportTest, LeaksThatCannotBeResolvedAreSaidToBeUnknown) {
    std::vector<Partial> hum;
    for (int n = 1; n * 50 <= 1000; ++n) hum.push_back({n * 50.0, 9000.0 * DbToRatio(-30.0), 0.4 * n});
    // Tonewheel 9 (51.89 Hz) leaks into 8 beside the 50 Hz line of hum; 46 carries its octave
    // partner 58 in k2 and nothing else.
    std::vector<Partial> eight{{TonewheelFreq[8], 9000.0}, {TonewheelFreq[9], 9000.0 * DbToRatio(-26.0), 0.5}};
    eight.insert(eight.end(), hum.begin(), hum.end());
    MeasureSteadyTone(record, state, 8, PlantedTone(eight, 1.7));
    MeasureSteadyTone(record, state, 46, PlantedTone({{TonewheelFreq[46], 9000.0}, {TonewheelFreq[58], 9000.0 * 0.03, 0.2}}, 1.7));
    setRow(8, "0", "40", "1");
    setRow(46, "0", "10", "1");
    const GeneratorReport report = build();

    const ReportRow& row8 = report.rows[7];
    EXPECT_TRUE(row8.flags.contains("not-resolved")) << row8.flags.join(' ').toStdString();
    EXPECT_FALSE(row8.leakageDb.has_value());
    for (const int unknown : {9, 56})  // the neighbour on the hum, the compartment partner on the 16th harmonic
        EXPECT_NE(std::find(row8.unknownLeaks.begin(), row8.unknownLeaks.end(), unknown), row8.unknownLeaks.end()) << unknown;
    EXPECT_EQ(LeakageText(row8), "n.r.");
    EXPECT_TRUE(FlagsText(row8).contains(QRegularExpression("not-resolved: [0-9 -]*\\b9\\b"))) << FlagsText(row8).toStdString();

    const ReportRow& row46 = report.rows[45];
    EXPECT_NEAR(*row46.harmonics[0], 3.0, 0.1);
    EXPECT_TRUE(row46.unknownLeaks.empty()) << row46.unknownLeaks.front();
    EXPECT_FALSE(row46.flags.contains("not-resolved"));
    EXPECT_EQ(LeakageText(row46), "< -80");

    const QStringList lines = QString::fromUtf8(ReportCsv(report)).split("\r\n");
    const QStringList header = lines[0].split(',');
    const QStringList cells = lines[8].split(',');
    EXPECT_TRUE(cells[header.indexOf("leakage_unknown_from")].split(' ').contains("9")) << lines[8].toStdString();
    EXPECT_TRUE(ReportVerdictLines(report).value(0).contains("; not-resolved 1")) << ReportVerdictLines(report).value(0).toStdString();
    RecordingCanvas canvas;
    PrintReportRowsPage(canvas, 2000, 3000, {row8}, 4, 4, PrintDate{});
    const auto texts = canvas.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "n.r."), texts.end());
}

TEST(WrapTextTest, BreaksAtBlanksAndKeepsEveryCharacter) {
    RecordingCanvas canvas;
    canvas.font.pointSize = 10;  // 10 pixels a character: 10 characters in 100
    struct Case {
        const char* text;
        QStringList lines;
    } const cases[] = {
        {"", {""}},
        {"short", {"short"}},
        {"one two three four", {"one two", "three four"}},
        {"abcdefghijklmnopqrstuvwxy z", {"abcdefghij", "klmnopqrst", "uvwxy z"}},
        {"missing: 1-4 82-84 86", {"missing:", "1-4 82-84", "86"}},
    };
    for (const Case& c : cases) EXPECT_EQ(WrapText(canvas, c.text, 100), c.lines) << c.text;
}

// With the recording canvas's metrics on pages 1000 x 1000: every text line, summary and verdict
// alike, lies whole on the text pages; every page carries its number of all.
TEST_F(GeneratorReportTest, PagesHoldEveryLineWholeAndAreNumbered) {
    for (int t = 13; t <= 60; ++t) measure(t, t == 30 ? 40.0 : 0.0);
    setRow(20, "20", "10", "1");  // 6 dB low
    GeneratorReport report = build();
    report.details = ReportDetails{"Hammond", "B3", "A-41233", "M. Ekdahl", "Sankt Olai, Norrköping", "J. Lindqvist", "2026-12-17"};
    RecordingCanvas canvas;
    const ReportLayout layout = LayOutReport(canvas, 1000, 1000, report);
    QStringList text;
    for (const auto& page : layout.textPages)
        for (const ReportTextLine& line : page) text << line.text;
    const QString joined = text.join(' ').simplified();
    for (const QString& line : ReportSummaryLines(report) + ReportVerdictLines(report) + ReportLegendLines(report) + ReportDetailsLines(report.details))
        EXPECT_TRUE(joined.contains(line.simplified())) << line.toStdString();
    // Worst first: 40 cents against a limit of 20 lie 6 dB beyond it, a level 6 dB low 3 dB.
    EXPECT_TRUE(joined.contains("verdict: 2 tonewheels need attention; flags: not-measured 43; low 1; off-pitch 1 "
                                "attention: 30 F3: +40.0 cents off the generator's pitch attention: 20 G2: level 6.0 dB below the reference"))
        << joined.toStdString();

    size_t rows = 0;
    for (const auto& page : layout.rowsPages) rows += page.size();
    EXPECT_EQ(rows, 91u - 48u + 2u);  // not measured, and 20 and 30
    EXPECT_EQ(layout.pageCount(), static_cast<int>(layout.textPages.size() + 2 + layout.rowsPages.size()));
    const PrintDate printed{"02/03/25", "14:05:06", QString()};
    canvas.clear();
    PrintReportRowsPage(canvas, 1000, 1000, layout.rowsPages.back(), layout.pageCount(), layout.pageCount(), printed);
    EXPECT_EQ(canvas.texts().front(), QStringLiteral("Lindqvark Wheelsight Generator Report - Page %1 of %1").arg(layout.pageCount()));
    canvas.clear();
    PrintReportTextPage(canvas, 1000, 1000, layout.textPages.front(), 1, layout.pageCount(), printed);
    EXPECT_EQ(canvas.texts().front(), QStringLiteral("Lindqvark Wheelsight Generator Report - Page 1 of %1").arg(layout.pageCount()));
    EXPECT_EQ(canvas.texts()[1], "Print Date: 02/03/25  Time: 14:05:06");
    EXPECT_EQ(canvas.texts()[2], "Report details");
}

// Rows without the long analysis carry the table's 60 ms values, marked so.
TEST_F(GeneratorReportTest, SixtyMillisecondValuesAreMarked) {
    setRow(46, "10", "10", "2.5");
    measure(46, 0.0);
    const GeneratorReport report = build();
    const ReportRow& row = report.rows[45];
    EXPECT_TRUE(row.harmonicsFrom60ms);
    RecordingCanvas canvas;
    PrintReportRowsPage(canvas, 1000, 1000, {row}, 4, 4, PrintDate{});
    const auto texts = canvas.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2.50 *"), texts.end());
}

// In the pedal range the 60 ms instrument's windows of neighbouring harmonics overlap: its k-values
// there are not kept, while from tonewheel 13 on they are.
TEST_F(GeneratorReportTest, SixtyMillisecondHarmonicsOfPedalTonewheelsAreNotKept) {
    for (const int t : {5, 12, 13}) {
        setRow(t, "0", "40", "12");
        table.setCell(ColK2, t, "0");
        table.setCell(ColK2 + 1, t, "11.5");
        measure(t, 0.0);
    }
    const GeneratorReport report = build();
    for (const int t : {5, 12}) {
        const ReportRow& row = report.rows[static_cast<size_t>(t - 1)];
        EXPECT_FALSE(row.thd.has_value()) << t;
        for (const auto& k : row.harmonics) EXPECT_FALSE(k.has_value()) << t;
    }
    const ReportRow& row13 = report.rows[12];
    EXPECT_EQ(row13.thd, 12.0);
    EXPECT_EQ(row13.harmonics[1], 11.5);
}

// The graph page draws a level above its axis on its top edge; the report marks each one.
TEST_F(GeneratorReportTest, LevelsBeyondTheGraphPagesAxisAreMarked) {
    table.setCell(ColLevel, 46, "500");
    table.setCell(ColLevel, 47, "12");
    table.setCell(ColLevel, 5, "900");   // pedal: drawn at a tenth, still beyond
    table.setCell(ColLevel, 6, "60");
    RecordingCanvas canvas;
    GraphGeometry geometry;
    PrintGraphPage(canvas, 2000, 3000, 766, 341, table, geometry, PrintDate{});
    const GraphPageLayout page = ComputeGraphPage(2000, 3000, 766, 341);
    canvas.clear();
    EXPECT_EQ(MarkLevelsBeyondGraph(canvas, geometry, page.Y, table), 2);
    std::vector<int> tips;
    for (const auto& op : canvas.opsOf(RecordingCanvas::Kind::LineTo))
        if (op.y2 == page.Y + 1) tips.push_back(op.x2);
    EXPECT_EQ(tips, (std::vector<int>{geometry.TonewheelToX(5), geometry.TonewheelToX(46)}));
}

TEST_F(GeneratorReportTest, FilesAreCsvOrPdfByTheirSuffix) {
    QTemporaryDir dir;
    const ReportSources sources{table, record, ReportLimits{}, QString(), kDesignedGraphBitmapSize, {}};
    const FileOutcome text = WriteGeneratorReport(dir.filePath("report.txt"), sources);
    EXPECT_EQ(text.warning, QStringLiteral("A report is written as CSV (.csv) or PDF (.pdf), not as %1.").arg(dir.filePath("report.txt")));
    EXPECT_FALSE(QFile::exists(dir.filePath("report.txt")));

    ASSERT_TRUE(WriteGeneratorReport(dir.filePath("Report.CSV"), sources).ok());
    QFile csv(dir.filePath("Report.CSV"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().startsWith(kReportCsvHeader.toUtf8() + "\r\n1,C1,0,"));

    const FileOutcome missingFolder = WriteGeneratorReport(dir.filePath("no/report.pdf"), sources);
    EXPECT_TRUE(missingFolder.warning.startsWith("The report could not be written to ")) << missingFolder.warning.toStdString();
}

}  // namespace
}  // namespace ws
