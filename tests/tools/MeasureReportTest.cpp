// SPDX-License-Identifier: GPL-3.0-or-later
// The generator report of wheelsight-measure, from recordings made here (44100 Hz mono).
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

#include "tests/PrintTestSupport.h"
#include "tests/ProgramHome.h"
#include "tests/WavFile.h"
#include "tests/Workshop.h"

#include "measurement/Tonewheels.h"
#include "measurement/audio/SampleRateConverter.h"
#include "table/LevelTable.h"
#include "table/ReportDetails.h"
#include "table/TableFiles.h"

namespace ws {
namespace {

// Runs the wheelsight-measure program as a separate process on synthetic recordings and checks the
// report it writes. A test describes tones as segments of sine partials; these become 16-bit
// samples, then a WAV file, and the CSV that comes back is parsed into a Report that is asked by
// tonewheel and column name. Start tables, limits and report details reach the program through its
// command line, as a user would pass them. The PDF test starts the program itself and uses the CSV
// of the same recording as the measure of what the pages must hold.
constexpr double kSegmentSeconds = 0.6;

// One sine of a segment; a tone with harmonics or leakage is several of them added up.
struct Partial {
    double frequency;  // Hz
    double amplitude;  // 16-bit units; beyond full scale the recording clips
};
using Segment = std::vector<Partial>;

// 1200 cents make an octave, so 15 cents sharp is a factor of 2^(15/1200), about 1.0087.
double f(int tonewheel, double cents = 0.0) { return TonewheelFreq[static_cast<size_t>(tonewheel)] * std::exp2(cents / 1200.0); }
// Amplitude ratio, not power: -20 dB gives 0.1 and -25 dB about 0.056.
double dB(double decibels) { return std::pow(10.0, decibels / 20.0); }

// The segments one after the other, each seconds long, at rate samples per second.
std::vector<short> recording(const std::vector<Segment>& segments, double seconds = kSegmentSeconds, int rate = 44100) {
    // 0.6 s at 44100 per second is 26460 samples; a fraction of a sample is cut off.
    const auto length = static_cast<std::size_t>(seconds * rate);
    std::vector<short> samples;
    for (const Segment& segment : segments)
        for (std::size_t n = 0; n < length; ++n) {
            // Time starts at 0 again in each segment. Partial i begins 0.7 x i radians into its
            // sine, so the partials of a tone do not all start from zero together.
            double v = 0.0;
            for (std::size_t i = 0; i < segment.size(); ++i)
                v += segment[i].amplitude * std::sin(2 * std::numbers::pi * segment[i].frequency * static_cast<double>(n) / rate + 0.7 * static_cast<double>(i));
            // Clamped before the cast, as a larger value does not fit a short. A partial of 40000
            // thus gets the flat tops of a clipped recording.
            samples.push_back(static_cast<short>(std::lround(std::clamp(v, -32768.0, 32767.0))));
        }
    return samples;
}

// A strict reader of comma-separated values after RFC 4180: fields may be quoted, a quote inside
// a quoted field is doubled.
std::vector<QStringList> readCsv(const QString& text) {
    std::vector<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, commas and line ends are plain text. The doubled quote has to be tested
        // before the single one, or its first half would end the field.
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += c, ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field, field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only CR followed by LF ends a record. Either one alone goes into the field, so a
            // report with other line ends does not come apart into records and fails the checks.
            fields << field, field.clear();
            records.push_back(fields), fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The closing CRLF leaves both empty. A last record without it fails here and is missing from
    // the result.
    EXPECT_TRUE(field.isEmpty() && fields.isEmpty()) << "the last record ends with CRLF";
    return records;
}

// The parsed CSV. Cells stay text, because an empty cell means "no value" and must not be mistaken
// for 0.
struct Report {
    QStringList header;
    std::map<int, std::map<QString, QString>> rows;  // by tonewheel, by column name
    QStringList summary;                             // the "#" lines
    // A missing row or column throws from at(), which ends the test as failed instead of yielding
    // an empty text that some check might accept.
    QString cell(int tonewheel, const char* column) const { return rows.at(tonewheel).at(QString::fromLatin1(column)); }
    // Flags share one cell, separated by blanks; an empty cell gives an empty list, not a list of
    // one empty flag.
    QStringList flags(int tonewheel) const { return cell(tonewheel, "flags").split(' ', Qt::SkipEmptyParts); }
    double number(int tonewheel, const char* column) const {
        bool ok = false;
        const double value = cell(tonewheel, column).toDouble(&ok);
        // An empty cell is no number and fails here, so tests that expect no value compare cell()
        // with "" instead.
        EXPECT_TRUE(ok) << tonewheel << " " << column << ": \"" << cell(tonewheel, column).toStdString() << "\"";
        return value;
    }
};

// Gives each test its own folder and program home, so no files or settings carry over from one
// test to the next. Within a test, measure() can be called repeatedly, and each call returns a
// Report that no longer depends on the files.
class MeasureReportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ProgramHome home;  // the tool never sees the settings of whoever runs the tests
    QString path(const QString& name) const { return dir.filePath(name); }

    // Measures the segments with wheelsight-measure and reads the CSV report it writes.
    Report measure(const std::vector<Segment>& segments, QStringList options = {}, double seconds = kSegmentSeconds, int rate = 44100) {
        // Renders the segments at the rate that is also written into the WAV header; different
        // rates would shift every frequency.
        return measure(recording(segments, seconds, rate), options, rate);
    }
    Report measure(const std::vector<short>& samples, QStringList options = {}, int rate = 44100) {
        // Each call gets a WAV of its own, while out.vra and report.csv keep their names from call
        // to call.
        const QString wav = path(QStringLiteral("rec%1.wav").arg(++runs_));
        EXPECT_TRUE(writeWav(wav, rate, 1, samples));
        QProcess tool;
    tool.setProcessEnvironment(home.environment());
        tool.setProcessEnvironment(home.environment());
        tool.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"),
                   QStringList{wav, "-o", path("out.vra"), "--report", path("report.csv")} + options);
        tool.waitForFinished(120000);
        // A failed run shows the program's own error text in the test output.
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        QFile file(path("report.csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const std::vector<QStringList> records = readCsv(QString::fromUtf8(file.readAll()));
        Report report;
        // front() needs at least one record, so an empty report comes back as a Report without
        // rows.
        if (records.empty()) return report;
        report.header = records.front();
        for (size_t r = 1; r < records.size(); ++r) {
            // A summary line is free text that may hold commas. Joining its fields again restores
            // it whether or not the program quoted it.
            if (records[r].front().startsWith('#')) {
                report.summary << records[r].join(',');
                continue;
            }
            EXPECT_TRUE(report.summary.isEmpty()) << "rows come before the summary";
            EXPECT_EQ(records[r].size(), report.header.size()) << records[r].join(',').toStdString();
            std::map<QString, QString> row;
            // Bounded by both sizes, so that a row of the wrong length, already reported above, is
            // not read past its end.
            for (qsizetype c = 0; c < records[r].size() && c < report.header.size(); ++c) row[report.header[c]] = records[r][c];
            // The first column is the tonewheel number and becomes the key. A number that came
            // twice would leave fewer rows than the 91 the tests expect.
            report.rows[records[r].front().toInt()] = row;
        }
        return report;
    }

private:
    int runs_ = 0;
};

TEST_F(MeasureReportTest, CsvHasTheHeaderNinetyOneRowsAndASummary) {
    // Three neighbouring tonewheels without a gap between them: each change of tone has to be
    // recognised by its frequency alone.
    const Report report = measure({{{f(46), 8000}}, {{f(47), 8000}}, {{f(48), 8000}}});
    EXPECT_EQ(report.header.join(','), "tonewheel,note,measured,analysis_s,level_mV,reference_mV,vs_reference_dB,frequency_Hz,"
                                       "cents,thd_percent,k2,k3,k4,k5,k6,k7,leakage_dB,leakage_from,not_resolved,flags,"
                                       "harmonics_from,not_resolved_harmonics,leakage_below_dB,hum_dB,leakage_unknown_from");
    // Tonewheels that were not heard get a row as well, so the count does not depend on the
    // recording.
    ASSERT_EQ(report.rows.size(), 91u);
    EXPECT_EQ(report.rows.begin()->first, 1);
    EXPECT_EQ(report.rows.rbegin()->first, 91);
    EXPECT_EQ(report.cell(46, "note"), "A4");
    EXPECT_GE(report.number(46, "measured"), 3);
    EXPECT_NEAR(report.number(46, "frequency_Hz"), 440.0, 0.2);
    ASSERT_GE(report.summary.size(), 7);
    // Missing tonewheels are given as ranges, here on both sides of 46 to 48.
    EXPECT_EQ(report.summary[0], "# tonewheels measured: 3 of 91; missing: 1-45 49-91");
    // The three counts add up to 91. No start table was given, so none come from it.
    EXPECT_EQ(report.summary[1], "# rows: 3 from this run; 0 from the table (its levels and harmonics as they stand); 88 not measured");
    EXPECT_TRUE(report.summary[2].startsWith("# generator pitch: ")) << report.summary[2].toStdString();
    // The limits in force when no option sets them; the tests below rely on them where they pass
    // none.
    EXPECT_EQ(report.summary[6], "# limits: level 3 dB; THD 10 %; leakage -35 dB; off-pitch 20 cents");
}

TEST_F(MeasureReportTest, LevelsAgainstTheReferenceAreLowOrHighBeyondTheLimit) {
    // 10000 at Input Gain 100 and Fine Calib. 10: 10000 x 0.8 / 200 x 0.85 = 34 mV.
    const double level = 34.0;
    // The reference is set relative to the level: a reference 4 dB lower, about 21.5 mV, makes the
    // tone 4 dB too high. Deviations of 4 dB exceed both limits and those of 2 dB only the limit
    // of 1.5, so each flag is seen to follow the limit.
    struct Case {
        int tonewheel;
        double reference;
        bool lowAt3, highAt3, lowAt1_5, highAt1_5;
    } const cases[] = {
        {20, level / dB(4), false, true, false, true},
        {30, level * dB(4), true, false, true, false},
        {40, level * dB(2), false, false, true, false},
        {50, level / dB(2), false, false, false, true},
        {60, 0.0, false, false, false, false},  // no reference, nothing to compare
    };
    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    std::vector<Segment> segments;
    for (const Case& c : cases) {
        // Three decimals round the reference by at most 0.0005 mV, far less than the 0.1 dB
        // allowed below.
        table.setCell(ColRef, c.tonewheel, QString::number(c.reference, 'f', 3));
        // Every tone has the same amplitude, so the flags can differ only through the references.
        segments.push_back({{f(c.tonewheel), 10000}});
    }
    ASSERT_TRUE(SaveStringGrid(table, path("start.vra")).ok());

    // The same recording is measured under both limits: the flags change, while level and
    // difference must not.
    for (const double limit : {3.0, 1.5}) {
        const Report report = measure(segments, {"--table", path("start.vra"), "--level-limit", QString::number(limit)});
        ASSERT_EQ(report.rows.size(), 91u);
        for (const Case& c : cases) {
            const QStringList flags = report.flags(c.tonewheel);
            EXPECT_EQ(flags.contains("low"), limit == 3.0 ? c.lowAt3 : c.lowAt1_5) << c.tonewheel << " limit " << limit;
            EXPECT_EQ(flags.contains("high"), limit == 3.0 ? c.highAt3 : c.highAt1_5) << c.tonewheel << " limit " << limit;
            EXPECT_NEAR(report.number(c.tonewheel, "level_mV"), level, 0.2) << c.tonewheel;
            // A reference of 0 has no ratio in decibels; the cell stays empty and neither flag is
            // set.
            if (c.reference > 0)
                EXPECT_NEAR(report.number(c.tonewheel, "vs_reference_dB"), 20 * std::log10(level / c.reference), 0.1) << c.tonewheel;
            else
                EXPECT_EQ(report.cell(c.tonewheel, "vs_reference_dB"), "") << c.tonewheel;
        }
    }
}

TEST_F(MeasureReportTest, NeighboursLeakingInAreFlaggedAndHarmonicsAreNot) {
    const Report report = measure({
        {{f(70), 9000}, {f(71), 9000 * dB(-25)}},
        {{f(58), 9000}, {f(59), 9000 * dB(-50)}},
        // 2nd and 3rd harmonic lie on tonewheels 42 and 49.
        {{f(30), 9000}, {2 * f(30), 9000 * 0.05}, {3 * f(30), 9000 * 0.03}},
    });
    // The neighbour at -25 dB is above the default limit of -35 dB, the one at -50 dB below it.
    EXPECT_TRUE(report.flags(70).contains("leaking"));
    EXPECT_NEAR(report.number(70, "leakage_dB"), -25.0, 1.0);
    EXPECT_FALSE(report.flags(58).contains("leaking")) << report.cell(58, "leakage_dB").toStdString();
    EXPECT_FALSE(report.flags(30).contains("leaking")) << report.cell(30, "leakage_dB").toStdString();
    // With no leakage found there is no value to give; the other column then says below which
    // level any leakage would have to lie.
    EXPECT_EQ(report.cell(30, "leakage_dB"), "");
    EXPECT_EQ(report.cell(30, "leakage_below_dB"), "-80");

    // The same -50 dB is flagged once the limit is -55: the limit decides about the flag, not
    // about what is measured.
    const Report stricter = measure({{{f(58), 9000}, {f(59), 9000 * dB(-50)}}}, {"--leakage-limit", "-55"});
    EXPECT_TRUE(stricter.flags(58).contains("leaking")) << stricter.cell(58, "leakage_dB").toStdString();
}

// Two seconds a tonewheel: each is analysed over 1.5 s. The rows the recording does not reach
// describe the start table.
TEST_F(MeasureReportTest, LongSteadyTonesAreAnalysedAndTheTableFillsTheOtherRows) {
    MeasurementState state;
    LevelTable table(state);
    table.resetToDefault();
    // Fills the three tonewheels of the recording too, whose rows must nevertheless come from this
    // run.
    for (int t = 1; t <= kMeasuredTonewheels; ++t) table.setCell(ColLevel, t, "12.5");
    ASSERT_TRUE(SaveStringGrid(table, path("levels.vra")).ok());
    const Report report = measure({{{f(20), 9000}, {f(68), 9000 * dB(-20)}},  // the compartment partner four octaves up
                                   {{f(14), 9000}, {f(15), 9000 * dB(-20)}},  // a neighbour 4.2 Hz away
                                   {{f(91), 9000}, {2 * f(91), 9000 * 0.03}, {3 * f(91), 9000 * 0.02}}},
                                  {"--table", path("levels.vra")}, 2.0);
    ASSERT_EQ(report.rows.size(), 91u);
    EXPECT_EQ(report.cell(14, "analysis_s"), "1.5");
    EXPECT_NEAR(report.number(14, "leakage_dB"), -20.0, 1.0);
    EXPECT_EQ(report.cell(14, "leakage_from"), "15");
    EXPECT_TRUE(report.flags(14).contains("leaking"));
    EXPECT_EQ(report.cell(20, "analysis_s"), "1.5");
    EXPECT_NEAR(report.number(20, "leakage_dB"), -20.0, 1.0);
    EXPECT_EQ(report.cell(20, "leakage_from"), "68");
    EXPECT_TRUE(report.flags(20).contains("leaking"));
    EXPECT_EQ(report.cell(20, "harmonics_from"), "analysis");
    EXPECT_EQ(report.cell(50, "harmonics_from"), "60 ms");
    // The tolerance is 3 % of the planted value: 0.09 of 3 and 0.06 of 2.
    EXPECT_NEAR(report.number(91, "k2"), 3.0, 0.09);
    EXPECT_NEAR(report.number(91, "k3"), 2.0, 0.06);
    // At 44100 samples per second nothing above 22050 Hz can be recorded, so these harmonics are
    // empty instead of 0.
    for (const char* column : {"k4", "k5", "k6", "k7"}) EXPECT_EQ(report.cell(91, column), "") << "above the Nyquist frequency";
    // Compares the whole list, so a row from the table may carry no other flag.
    EXPECT_EQ(report.flags(50), QStringList{"from-table"});
    EXPECT_EQ(report.cell(50, "level_mV"), "12.5");
    // The start table gives this row a level but no frequency.
    EXPECT_EQ(report.cell(50, "frequency_Hz"), "");
    EXPECT_EQ(report.summary[1], "# rows: 3 from this run; 88 from the table (its levels and harmonics as they stand); 0 not measured");
}

// Every tonewheel 13 to 91 in turn, the whole generator 15 cents sharp; one of them runs
// cents50 cents off its nominal frequency.
std::vector<Segment> sweep(double cents50) {
    std::vector<Segment> segments;
    // Starts at 13, which leaves 1 to 12 as tonewheels that must stay unmeasured. The 79 tones of
    // 0.6 s make a recording of 47.4 s.
    for (int t = 13; t <= kMeasuredTonewheels; ++t) segments.push_back({{f(t, t == 50 ? cents50 : 15.0), 8000}});
    return segments;
}

// A sweep as a workshop records it: probe lifted between the lugs (50 Hz hum in the gaps and
// under the tones), a generator 4 cents sharp and drifting, a neighbour and a compartment partner
// leaking in, a pedal tone full of harmonics. The report holds what was planted and nothing else.
TEST_F(MeasureReportTest, AWorkshopSweepReportsWhatWasPlanted) {
    Workshop workshop;
    // A fixed seed, so that each run measures the same recording.
    workshop.seed = 21;
    workshop.gapSeconds = 0.6;
    workshop.humFamily = 50;
    workshop.humInGapMilliVolts = 4.0;
    workshop.humUnderToneDb = -45.0;
    workshop.pitchCents = 4.0;
    workshop.driftCents = 0.5;
    // Each tone has one thing to find: 20 its partner 68 at -20 dB, 30 its neighbour 31 at -26 dB,
    // 46 a second harmonic of 1 %, and 5 strong harmonics that can hide leakage.
    const WorkshopRecording planted = RecordWorkshop(workshop, {{20, 12.0, 2.0, {}, {{68, -20.0}}},
                                                                {30, 11.0, 2.0, {}, {{31, -26.0}}},
                                                                {46, 12.5, 2.0, {1.0}},
                                                                {5, 40.0, 2.0, {15.0, 8.0, 4.0}}});
    const Report report = measure(std::vector<short>(planted.samples.begin(), planted.samples.end()));
    ASSERT_EQ(report.rows.size(), 91u);
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        // The remaining 87 tonewheels were never played, although the hum sounds through the gaps.
        if (t == 20 || t == 30 || t == 46 || t == 5) continue;
        EXPECT_TRUE(report.flags(t).contains("not-measured")) << t << ": the hum is no tonewheel";
    }
    for (const PlantedTone& tone : planted.tones) {
        EXPECT_EQ(report.cell(tone.tone.tonewheel, "analysis_s"), "1.5") << tone.tone.tonewheel;
        // The planted pitch is 4 cents and the drift 0.5, so 1 cent of tolerance covers both the
        // drift and the error of measurement.
        EXPECT_NEAR(report.number(tone.tone.tonewheel, "cents"), 4.0, 1.0) << tone.tone.tonewheel;
        EXPECT_NEAR(report.number(tone.tone.tonewheel, "level_mV"), tone.levelMilliVolts, 0.03 * tone.levelMilliVolts) << tone.tone.tonewheel;
    }
    EXPECT_EQ(report.cell(20, "leakage_from"), "68") << "the compartment partner";
    EXPECT_NEAR(report.number(20, "leakage_dB"), -20.0, 1.0);
    EXPECT_TRUE(report.flags(20).contains("leaking"));
    EXPECT_EQ(report.cell(30, "leakage_from"), "31");
    EXPECT_NEAR(report.number(30, "leakage_dB"), -26.0, 1.0);
    EXPECT_NEAR(report.number(46, "k2"), 1.0, 0.05);
    EXPECT_FALSE(report.flags(46).contains("leaking"));
    // The harmonics of so low a tone fall on other tonewheels, whose leakage cannot be told apart
    // from them.
    EXPECT_TRUE(report.flags(5).contains("not-resolved"));
    // The partner on the pedal tone's 16th harmonic.
    bool partner = false;
    // The cell lists single numbers and ranges such as "50-55". For a single number the first and
    // the last section are the same text, so one test serves both. The 16th harmonic lies four
    // octaves up, at 5 + 48 = 53.
    for (const QString& range : report.cell(5, "leakage_unknown_from").split(' ', Qt::SkipEmptyParts))
        partner = partner || (range.section('-', 0, 0).toInt() <= 53 && range.section('-', -1).toInt() >= 53);
    EXPECT_TRUE(partner) << report.cell(5, "leakage_unknown_from").toStdString();
    // Exactly one line may name the hum, however many gaps it was heard in.
    EXPECT_EQ(report.summary.filter("mains hum: 50 Hz").size(), 1) << report.summary.join('\n').toStdString();
    EXPECT_EQ(report.summary.filter("attention: 46 ").size(), 0) << report.summary.join('\n').toStdString();
}

// A generator 15 cents sharp. Tonewheel 50 at -7 cents lies 22 cents off its pitch: off-pitch; at
// -15 cents 30 off, farther than a tonewheel can lie (no tonewheel, unless the window is widened).
TEST_F(MeasureReportTest, GeneratorPitchAndOffPitchTonewheels) {
    struct Case {
        double cents50;
        QStringList options;
    };
    // Tonewheel 50 runs with the others, then 22 and then 30 cents below them; the last needs the
    // wider window to be recognised at all.
    for (const Case& c : {Case{15.0, {}}, Case{-7.0, {}}, Case{-15.0, {"--window", "40"}}}) {
        const double cents50 = c.cents50;
        const Report report = measure(sweep(cents50), c.options);
        ASSERT_EQ(report.rows.size(), 91u);
        ASSERT_GE(report.summary.size(), 3);
        const QString pitchLine = report.summary[2];
        const QString prefix = QStringLiteral("# generator pitch: ");
        ASSERT_TRUE(pitchLine.startsWith(prefix)) << pitchLine.toStdString();
        // The number is the first word after the prefix; the rest of the line is not compared.
        EXPECT_NEAR(pitchLine.mid(prefix.size()).section(' ', 0, 0).toDouble(), 15.0, 1.0) << pitchLine.toStdString();
        for (int t = 13; t <= kMeasuredTonewheels; ++t) {
            const QStringList flags = report.flags(t);
            // Deviation counts from the pitch of the generator, not from the nominal frequency.
            // The others are 15 cents sharp and pass, while 50 at -7 cents is nearer its nominal
            // frequency and is flagged, as 22 exceeds the limit of 20.
            EXPECT_EQ(flags.contains("off-pitch"), t == 50 && cents50 != 15.0) << t << " " << report.cell(t, "cents").toStdString();
            // A clean sweep shows nothing else either.
            for (const char* other : {"leaking", "distorted", "clipped", "not-measured"})
                EXPECT_FALSE(flags.contains(other)) << t << " " << other << " " << report.cell(t, "leakage_dB").toStdString();
        }
        for (int t = 1; t <= 12; ++t) EXPECT_EQ(report.flags(t), QStringList{"not-measured"}) << t;
    }
    // With the default window the same tone is not taken for tonewheel 50.
    EXPECT_EQ(measure(sweep(-15.0)).flags(50), QStringList{"not-measured"});
}

TEST_F(MeasureReportTest, ClippedAndUnmeasuredTonewheels) {
    // At Input Gain 100 the input's full scale lies at 80 % in the measured block.
    const Report report = measure({{{f(40), 40000}}, {{f(50), 8000}}});
    EXPECT_TRUE(report.flags(40).contains("clipped"));
    EXPECT_FALSE(report.flags(50).contains("clipped"));
    EXPECT_EQ(report.flags(60), QStringList{"not-measured"});
    EXPECT_EQ(report.cell(60, "measured"), "0");
    // An unmeasured row leaves its results empty, since a 0 would read as a measured value. The
    // count and the reference are known and do show 0.
    for (const char* column : {"level_mV", "vs_reference_dB", "frequency_Hz", "cents", "thd_percent", "k2", "k3", "k4",
                               "k5", "k6", "k7", "leakage_dB"})
        EXPECT_EQ(report.cell(60, column), "") << column;
    EXPECT_EQ(report.cell(60, "reference_mV"), "0");
}

// The PDF holds every summary and verdict line whole, the report details as its header, and
// numbers every page; the graph page and the plots page lie between the text and the rows.
TEST_F(MeasureReportTest, PdfHoldsEveryLineWholeAndNumbersItsPages) {
    ASSERT_TRUE(writeWav(path("two.wav"), 44100, 1, recording({{{f(70), 9000}, {f(71), 9000 * dB(-25)}}, {{f(50), 8000}}})));
    // The place holds a comma and a letter outside ASCII, so it tests the quoting of the CSV as
    // well as the encoding of both reports.
    const QStringList details{"--make", "Hammond", "--model", "B3", "--serial", "A-41233", "--owner", "M. Ekdahl", "--place",
                              "Sankt Olai, Norrköping", "--technician", "J. Lindqvist", "--date", "2026-12-17"};
    QStringList csvLines;
    // Both formats come from the same recording and options, so their lines can be compared.
    for (const QString& report : {path("report.csv"), path("report.pdf")}) {
        QProcess tool;
    tool.setProcessEnvironment(home.environment());
        tool.setProcessEnvironment(home.environment());
        tool.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"), QStringList{path("two.wav"), "-o", path("gen.vra"), "--report", report} + details);
        tool.waitForFinished(120000);
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }
    QFile csv(path("report.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Keeps the summary lines without their "# ", as the PDF prints them.
    for (const QStringList& record : readCsv(QString::fromUtf8(csv.readAll())))
        if (record.front().startsWith("# ")) csvLines << record.join(',').mid(2);
    EXPECT_TRUE(csvLines.contains("Place: Sankt Olai, Norrköping")) << csvLines.join('\n').toStdString();

    const int pages = PdfPageCount(path("report.pdf"));
    // At least one page each for the text, the graph, the plots and the rows.
    ASSERT_GE(pages, 4);
    int graphPage = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString text = PdfText(path("report.pdf"), page);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %2").arg(page).arg(pages))) << page << ": " << text.toStdString();
        if (text.contains("Lindqvark Wheelsight Graph")) graphPage = page;
    }
    // Must hold before going on, as the page numbers below are counted from the graph page.
    ASSERT_GT(graphPage, 0);
    EXPECT_TRUE(PdfText(path("report.pdf"), graphPage + 1).contains("Leakage per tonewheel"));
    const QString first = PdfText(path("report.pdf"), 1);
    EXPECT_TRUE(first.contains("Organ: Hammond")) << first.toStdString();
    // Each line on one page, wrapped at blanks: the page's text with its line breaks as blanks holds it whole.
    QString textPages;
    // Line breaks within a page become blanks, while the one added between pages stays. A line
    // split across two pages is therefore not found.
    for (int page = 1; page < graphPage; ++page) textPages += PdfText(path("report.pdf"), page).simplified() + '\n';
    for (const QString& line : csvLines)
        EXPECT_TRUE(textPages.contains(line.simplified())) << line.toStdString();
    EXPECT_TRUE(textPages.contains("tonewheels measured: 2 of 91; missing: 1-49 51-69 71-91"));
    EXPECT_TRUE(textPages.contains("attention: 70 A#5: tonewheel 71 leaks in at -25.0 dB") ||
                textPages.contains("attention: 70 ")) << textPages.toStdString();

    QString rows;
    // The page after the graph holds the plots, so the rows start two pages after it.
    for (int page = graphPage + 2; page <= pages; ++page) rows += PdfText(path("report.pdf"), page);
    // The number has to stand at the start of a line, and the dot does not match a line break, so
    // the flag must be in the same row.
    EXPECT_TRUE(rows.contains(QRegularExpression("(^|\\n)\\s*70\\s.*leaking"))) << rows.toStdString();
    // All 91 tonewheels except the two recorded.
    EXPECT_EQ(rows.count("not-measured"), 89);
    EXPECT_FALSE(rows.contains(QRegularExpression("(^|\\n)\\s*50\\s"))) << "tonewheel 50 carries no flag";

    // Asks the external tool pdfinfo, which must be installed, for the paper size.
    QProcess info;
    info.start("pdfinfo", {path("report.pdf")});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains("(A4)"));
}

// The report's header from a details file, an option overriding one of its fields.
TEST_F(MeasureReportTest, DetailsComeFromAFileAndTheOptions) {
    ASSERT_TRUE(WriteReportDetails(path("organ.details"), ReportDetails{"Hammond", "A100", "", "M. Ekdahl", "", "", "2026-12-01"}).ok());
    // The date is in the file and the option replaces it; the technician is empty there and the
    // option fills it in.
    const Report report = measure({{{f(46), 8000}}}, {"--details", path("organ.details"), "--date", "2026-12-17", "--technician", "J. Lindqvist"});
    // Serial and place stay empty and get no line. The comparison is of the whole list, so the
    // order counts too.
    EXPECT_EQ(report.summary.filter(QRegularExpression("^# (Organ|Model|Serial|Owner|Place|Technician|Date)")),
              (QStringList{"# Organ: Hammond", "# Model: A100", "# Owner: M. Ekdahl", "# Technician: J. Lindqvist", "# Date of measurement: 2026-12-17"}));
}

// Recordings at 8000 and 11025 per second: what lies above the converter's pass band is empty,
// a tone there is beyond the recording, and the summary names the rate.
TEST_F(MeasureReportTest, SlowRecordingsLeaveWhatLiesBeyondThemEmpty) {
    for (const int rate : {8000, 11025}) {
        const double edge = SampleRateConverter::passBandEdge(rate);  // about 0.91 of the Nyquist frequency
        // The pass band ends near 3640 Hz at 8000 samples per second and near 5016 Hz at 11025;
        // the tolerance is 1 % of the Nyquist frequency.
        EXPECT_NEAR(edge, 0.91 * rate / 2, 0.01 * rate / 2);
        // Tonewheel 49 (523 Hz) with harmonics to the 7th (3662 Hz), tonewheel 75 (2489 Hz), and
        // a tonewheel above the pass band at 8000 (83, 3949.71 Hz) that the converter still lets through a little.
        const Report report = measure({{{f(49), 9000}, {2 * f(49), 9000 * 0.03}, {5 * f(49), 9000 * 0.02}, {7 * f(49), 9000 * 0.02}},
                                       {{f(75), 9000}, {2 * f(75), 9000 * 0.03}}},
                                      {}, 2.0, rate);
        ASSERT_EQ(report.rows.size(), 91u);
        const std::string name = std::to_string(rate);
        EXPECT_NEAR(report.number(49, "k2"), 3.0, 0.1) << name;
        EXPECT_NEAR(report.number(49, "k5"), 2.0, 0.1) << name;
        // The 7th harmonic at 3662 Hz lies just beyond the edge at 8000 and well inside it at
        // 11025, so the same tone shows both outcomes.
        if (rate == 8000) {
            EXPECT_EQ(report.cell(49, "k7"), "") << "3662 Hz";
            EXPECT_EQ(report.cell(75, "k2"), "") << "4978 Hz";
        } else {
            EXPECT_NEAR(report.number(49, "k7"), 2.0, 0.1);
        }
        for (int t = 1; t <= kMeasuredTonewheels; ++t) {
            // Checked for each tonewheel, played or not: the flag depends on the rate of the
            // recording alone.
            const bool beyond = TonewheelFreq[static_cast<size_t>(t)] > edge;
            EXPECT_EQ(report.flags(t).contains("beyond-recording"), beyond) << name << ": " << t;
            if (beyond) {
                EXPECT_EQ(report.cell(t, "level_mV"), "") << name << ": " << t;
            }
        }
        // If no such line exists, value(0) gives an empty text, and the check fails without
        // reading past the list.
        const QString line = report.summary.filter("# recording: ").value(0);
        EXPECT_TRUE(line.startsWith(QStringLiteral("# recording: %1 samples per second converted to 44100; it holds lines up to %2 Hz; beyond it: ")
                                        .arg(rate)
                                        .arg(std::floor(edge))))
            << line.toStdString();
    }
}

TEST_F(MeasureReportTest, AReportThatIsNeitherCsvNorPdfIsRefusedBeforeMeasuring) {
    ASSERT_TRUE(writeWav(path("one.wav"), 44100, 1, recording({{{f(46), 8000}}})));
    QProcess tool;
    tool.setProcessEnvironment(home.environment());
    tool.start(QStringLiteral(WHEELSIGHT_BIN_DIR "/wheelsight-measure"),
               {path("one.wav"), "-o", path("out.vra"), "--report", path("report.txt")});
    tool.waitForFinished(120000);
    // The recording itself is valid, so the exit code can only come from the name of the report.
    EXPECT_EQ(tool.exitCode(), 2);
    EXPECT_TRUE(QString::fromLocal8Bit(tool.readAllStandardError()).contains("--report takes a file name ending in .csv or .pdf"));
    // Neither output exists, so the refusal came before anything was written.
    EXPECT_FALSE(QFile::exists(path("out.vra")));
    EXPECT_FALSE(QFile::exists(path("report.txt")));
}

}  // namespace
}  // namespace ws
