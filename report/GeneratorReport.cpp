// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/GeneratorReport.h"

#include <algorithm>
#include <cmath>

#include "common/NumberFormat.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/TonewheelRanges.h"
#include "measurement/Tonewheels.h"
#include "measurement/audio/SampleRateConverter.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// The pedal range's complex tonewheels stay out of the pitch and the distortion flag.
bool AbovePedalRange(int tonewheel) { return tonewheel > kPedalTonewheels; }

// An absent value becomes an empty string, so its CSV cell stays empty instead of showing a 0 that
// was never measured.
QString Shortest(const std::optional<double>& value) { return value ? numberFormat().shortest(*value) : QString(); }

// Only the plus has to be added, because QString::number writes the minus itself: 3.2 with one
// decimal gives "+3.2", -3.2 gives "-3.2".
QString Signed(double value, int decimals) { return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals); }

// The cast keeps the fraction: 22050 samples at 44100 per second are 0.5 s.
QString Seconds(int samples) { return numberFormat().shortest(static_cast<double>(samples) / kSampleRate); }

// A cell's number; empty when the cell is.
std::optional<double> CellValue(const LevelCells& table, int column, int tonewheel) {
    const QString text = table.cell(column, tonewheel);
    // A blank cell has to be told apart here, before the conversion, because a plain double could
    // not say "no value" and the report keeps absent values apart from 0.
    if (text.trimmed().isEmpty()) return std::nullopt;
    return TextToNumber(text);
}

// Distort and k2 to k7 as the table holds them, the harmonics the 60 ms instrument never searches
// left out: it sees only as far as its spectrum view is wide, and cannot part them in the pedal range.
void TakeTableHarmonics(const LevelCells& table, ReportRow& row) {
    // It searches each harmonic over 6 bins about its multiple of the peak's bin: in the pedal range
    // (peak bins 3 to 6) those windows meet or overlap, and a pedal tone's strong harmonics are read
    // again as their neighbours.
    if (!AbovePedalRange(row.tonewheel)) return;
    // The table has no measured frequency for the row, so the peak's bin is worked out from the
    // nominal one, rounded to the nearest bin.
    const int peakBin = static_cast<int>(std::lround(TonewheelFreq[static_cast<size_t>(row.tonewheel)] / kBinWidth));
    bool searched = false;
    for (size_t i = 0; i < row.harmonics.size(); ++i) {
        // Index 0 is k2, so the harmonic's number is i + 2. One that is not searched keeps its
        // empty value, whatever the table's cell holds.
        if (!HarmonicIsSearched(peakBin, static_cast<int>(i) + 2, kDesignedSpectrumWidth)) continue;
        searched = true;
        row.harmonics[i] = CellValue(table, ColK2 + static_cast<int>(i), row.tonewheel);
    }
    // Distort sums up the harmonics, so it is taken only when at least one of them lies within the
    // instrument's reach; otherwise THD stays empty together with k2 to k7.
    if (searched) row.thd = CellValue(table, ColDistort, row.tonewheel);
}

// Another tonewheel whose nominal frequency lies this close to a harmonic (as a share) has its
// line on it: the generator's gears make the octaves exact and the twelfth 2 cents off.
constexpr double kSameLineShare = 0.003;

// Copies the analysis into the row, then picks from notResolved the tonewheels whose leakage shows
// nowhere. The harmonics must be copied before that loop, which looks up whether the k value
// concerned was measured.
void TakeAnalysis(const ToneAnalysis& analysis, ReportRow& row) {
    row.analysedSamples = analysis.samples;
    row.harmonics = analysis.harmonics;
    row.harmonicPartners = analysis.harmonicPartners;
    row.thd = analysis.thd;
    row.leakageDb = analysis.leakageDb;
    row.leakageFrom = analysis.leakageFrom;
    row.leakageBelowDb = analysis.leakageBelowDb;
    row.notResolved = analysis.notResolved;
    row.humDb = analysis.humDb;
    // A line on a harmonic measured shows in its k value; any other is not known.
    for (const int other : row.notResolved) {
        // The ratio of nominal frequencies tells which harmonic the other tonewheel sits on. An
        // octave gives 2.0 and so k2; a twelfth 2 cents off misses 3 by about 0.0012 as a share,
        // inside 0.003, and so counts as k3.
        const double ratio = TonewheelFreq[static_cast<size_t>(other)] / TonewheelFreq[static_cast<size_t>(row.tonewheel)];
        const double harmonic = std::round(ratio);
        // The range test must come first: it limits the harmonic to 2 to 7, which makes the index
        // harmonic - 2 run from 0 to 5. A ratio that rounds to 0 or 1, such as a line on the
        // fundamental, stops there and is listed as unknown.
        const bool inK = harmonic >= 2.0 && harmonic <= static_cast<double>(row.harmonics.size() + 1) &&
                         std::abs(ratio / harmonic - 1.0) < kSameLineShare && row.harmonics[static_cast<size_t>(harmonic) - 2];
        if (!inK) row.unknownLeaks.push_back(other);
    }
}

// Half the 60 ms instrument's bin: a tone read that close to a line of hum may be the hum (Hz).
constexpr double kHumNearHz = 5.4;

bool NearHumLine(double frequency, int family) {
    // Family 0 means no hum was found; leaving here also keeps the division below from dividing by
    // zero.
    if (family == 0 || frequency > kHumSearchHz + kHumNearHz) return false;
    const double line = std::max(1.0, std::round(frequency / family)) * family;
    return std::abs(frequency - line) < kHumNearHz;
}

// The family found in the most analysed rows; the other one on a tie only when the first has none.
int RunHumFamily(const RunRecord& record, int& rows) {
    // Rows whose analysis found no hum count for neither family. With four rows at 50 and four at
    // 60 the result is 50, and rows is 4, the count of the chosen family rather than of both.
    int count50 = 0, count60 = 0;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const auto& analysis = record.history(t).analysis;
        if (analysis && analysis->humFamily == 50) ++count50;
        if (analysis && analysis->humFamily == 60) ++count60;
    }
    rows = std::max(count50, count60);
    if (rows == 0) return 0;
    return count50 >= count60 ? 50 : 60;
}

QString Db1(double value) { return QString::number(value, 'f', 1); }

// The reasons a row needs attention, in words, and how far the worst lies beyond its limit.
std::optional<AttentionItem> Attention(const ReportRow& row, const GeneratorReport& report) {
    // Works from the flags already set on the row, so it must run after they are final and after
    // the generator's pitch is known. The flags not-measured, from-table, beyond-recording,
    // not-resolved and hum give no reason here, and a row carrying only those gets no item.
    const ReportLimits& l = report.limits;
    QStringList reasons;
    double severity = -1e9;
    // Each reason adds its text, while severity keeps only the largest excess. Level, THD, pitch
    // and leakage are all put on a dB scale so that unlike faults can be ranked against each
    // other.
    const auto reason = [&](const QString& text, double beyond) {
        reasons << text;
        severity = std::max(severity, beyond);
    };
    if (row.flags.contains(QStringLiteral("low")) || row.flags.contains(QStringLiteral("high"))) {
        if (!row.vsReference) {
            // With no level the distance in dB would be infinite, so a fixed 60 stands for it and
            // such a row ranks high in the list.
            reason(QStringLiteral("no level where the reference is %1 mV").arg(numberFormat().shortest(row.reference)), 60.0);
        } else {
            reason(QStringLiteral("level %1 dB %2 the reference").arg(Db1(std::abs(*row.vsReference)),
                                                                      *row.vsReference < 0 ? QStringLiteral("below") : QStringLiteral("above")),
                   std::abs(*row.vsReference) - l.levelDb);
        }
    }
    // The flag is set only when THD has a value, which is why it can be read here unchecked. The
    // excess is the ratio to the limit in dB: 20 % against a limit of 10 % gives about 6.
    if (row.flags.contains(QStringLiteral("distorted")))
        reason(QStringLiteral("THD %1 % over the limit of %2 %").arg(QString::number(*row.thd, 'f', 1), numberFormat().shortest(l.thdPercent)),
               20.0 * std::log10(*row.thd / l.thdPercent));
    // Both cents values exist whenever this flag is set. The deviation is signed in the text, but
    // its size alone counts for severity: 40 cents off against a limit of 20 gives about 6 dB.
    if (row.flags.contains(QStringLiteral("off-pitch"))) {
        const double off = *row.cents - *report.pitchCents;
        reason(QStringLiteral("%1 cents off the generator's pitch").arg(Signed(off, 1)), 20.0 * std::log10(std::abs(off) / l.pitchCents));
    }
    if (row.flags.contains(QStringLiteral("leaking")))
        reason(QStringLiteral("tonewheel %1 leaks in at %2 dB").arg(row.leakageFrom).arg(Db1(*row.leakageDb)), *row.leakageDb - l.leakageDb);
    // Clipping has no measured excess, so it counts as 0 and ranks below any reason that lies
    // beyond its limit.
    if (row.flags.contains(QStringLiteral("clipped"))) reason(QStringLiteral("the input clipped: measure again at a lower gain"), 0.0);
    if (reasons.isEmpty()) return std::nullopt;
    // The note and the reasons go in with one arg call, so that a percent sign in the reasons, as
    // in the THD text, is not taken for a place marker.
    return AttentionItem{row.tonewheel, QStringLiteral("%1 %2: %3").arg(row.tonewheel).arg(row.note, reasons.join(QStringLiteral("; "))), severity};
}

}  // namespace

QString FormatReportValue(const std::optional<double>& value, int decimals) {
    if (!value) return {};
    // A value that rounds to zero carries no sign: -0.001 cents is "0.00".
    const QString text = QString::number(*value, 'f', decimals);
    // The minus is dropped only when the rest equals zero printed with the same decimals: at two
    // decimals -0.004 becomes "0.00", while -0.006 stays "-0.01".
    return text.startsWith(QLatin1Char('-')) && text.mid(1) == QString::number(0.0, 'f', decimals) ? text.mid(1) : text;
}

// This order governs both the flags within a row and the counts in the verdict.
// BuildGeneratorReport keeps only flags found in this list, so a new flag must be entered here or
// it vanishes from the rows.
const QStringList& ReportFlags() {
    static const QStringList flags{QStringLiteral("not-measured"), QStringLiteral("from-table"), QStringLiteral("beyond-recording"),
                                   QStringLiteral("low"),          QStringLiteral("high"),       QStringLiteral("distorted"),
                                   QStringLiteral("off-pitch"),    QStringLiteral("leaking"),    QStringLiteral("not-resolved"),
                                   QStringLiteral("clipped"),      QStringLiteral("hum")};
    return flags;
}

// Goes over the tonewheels twice. The first pass fills in the values and gathers cents, levels and
// hum; the medians are taken from those, and the second pass sets the flags, since off-pitch is
// judged against the median of all. Pass band and hum family are settled beforehand because the
// first pass tests rows against them.
GeneratorReport BuildGeneratorReport(const LevelCells& table, const RunRecord& record, const ReportLimits& limits,
                                     const QString& conditions, const ReportDetails& details) {
    GeneratorReport report;
    report.limits = limits;
    report.conditions = conditions;
    report.details = details;
    report.missing = record.missing();
    report.sourceRate = record.sourceRate();
    // Ticks may come from sources of different rates, so the report states the lowest among the
    // measured tonewheels. Those without valid ticks are left out.
    for (int t = 1; t <= kMeasuredTonewheels; ++t)
        if (record.tonewheel(t).validTicks > 0) report.sourceRate = std::min(report.sourceRate, record.tonewheel(t).sourceRate);
    report.passBandHz = SampleRateConverter::passBandEdge(report.sourceRate);
    report.humFamily = RunHumFamily(record, report.humRows);
    // The highest line is taken only from rows that agree with the family chosen for the run,
    // which must therefore be known first.
    for (int t = 1; t <= kMeasuredTonewheels; ++t)
        if (const auto& analysis = record.history(t).analysis; analysis && analysis->humFamily == report.humFamily)
            report.humTopHz = std::max(report.humTopHz, analysis->humTopHz);

    std::vector<double> pitchCents;
    std::vector<double> levels, humMv;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const TonewheelRun run = record.tonewheel(t);
        ReportRow row;
        row.tonewheel = t;
        row.note = NoteName(t);
        row.validTicks = run.validTicks;
        row.reference = TextToNumber(table.cell(ColRef, t));
        const double level = TextToNumber(table.cell(ColLevel, t));
        bool beyond = false;
        // Valid ticks decide before the table does: a tonewheel measured in this run counts as
        // such even when its table level is 0, and the table serves as source only where the run
        // has nothing.
        if (run.validTicks > 0) {
            row.source = RowSource::Run;
            row.frequency = run.frequency;
            row.cents = run.cents;
            // Each measured tonewheel is judged by the pass band of its own source rate, not by
            // the report's lowest one. Reading the frequency unchecked relies on valid ticks
            // always bringing one with them.
            beyond = (run.analysis && run.analysis->beyondRecording) || *run.frequency > SampleRateConverter::passBandEdge(run.sourceRate);
            if (beyond) {
                // Frequency and cents hold; levels above the pass band come out low.
            } else if (run.analysis) {
                TakeAnalysis(*run.analysis, row);
                ++report.analysedRows;
            } else {
                // Measured, but without an analysis: frequency and cents come from the run and the
                // harmonics from the table. The row still counts as a Run row, so it is noted in
                // notAnalysed for the summary to count its harmonics as the table's.
                TakeTableHarmonics(table, row);
                row.harmonicsFrom60ms = true;
                report.notAnalysed.push_back(t);
            }
            // This stands outside the cases above on purpose: a tone beyond the pass band still
            // has true cents and so counts towards the generator's pitch.
            if (AbovePedalRange(t) && run.cents) pitchCents.push_back(*run.cents);
        } else if (level > 0.0) {
            row.source = RowSource::Table;
            TakeTableHarmonics(table, row);
            row.harmonicsFrom60ms = true;
        } else {
            // Nothing was measured, so the nominal frequency is compared with the report's pass
            // band. The row then carries both not-measured and beyond-recording, which tells why
            // it may be empty.
            beyond = TonewheelFreq[static_cast<size_t>(t)] > report.passBandHz;
        }
        // Beyond the pass band the level stays empty, since it would read low and raise a false
        // flag.
        if (row.source != RowSource::None && !beyond) {
            row.level = level;
            // Both numbers must be above 0 for the logarithm: 10 mV against 20 mV gives about -6
            // dB. A measured row with level 0 keeps that level but has no vsReference, which the
            // second pass reads as low.
            if (row.reference > 0.0 && level > 0.0) row.vsReference = 20.0 * std::log10(level / row.reference);
        }
        // Only tones measured in this run go into the medians, because a level left in the table
        // may stem from another occasion than the hum.
        if (row.source == RowSource::Run && row.level && *row.level > 0.0) {
            levels.push_back(*row.level);
            // The hum is given in dB against the row's fundamental, so the level turns it into mV:
            // 10 mV with hum at -40 dB gives 0.1 mV. Only TakeAnalysis sets humDb, so an analysis
            // exists here.
            if (row.humDb && run.analysis->humFamily == report.humFamily) humMv.push_back(*row.level * std::pow(10.0, *row.humDb / 20.0));
        }
        if (beyond) row.flags << QStringLiteral("beyond-recording");
        // The analysis decides when there is one. Without it, a measured frequency close to a line
        // of the run's hum family is the only sign, so the family must be known before this loop.
        const bool hum = run.analysis ? run.analysis->humOnTone : (row.frequency && NearHumLine(*row.frequency, report.humFamily));
        if (row.source == RowSource::Run && hum) row.flags << QStringLiteral("hum");
        report.rows.push_back(row);
    }
    if (!pitchCents.empty()) report.pitchCents = Median(pitchCents);
    // Each hum value was added right after its row's level, so levels cannot be empty here.
    // Medians keep a few odd rows from setting the result: 0.1 mV of hum against a median tone of
    // 10 mV gives -40 dB.
    if (!humMv.empty()) {
        report.humMv = Median(humMv);
        report.humDb = 20.0 * std::log10(*report.humMv / Median(levels));
    }

    // The flags are gathered in a fresh list and merged with those of the first pass. The limits
    // are strict: with a limit of 3 dB, a level exactly 3 dB below the reference is not low.
    for (ReportRow& row : report.rows) {
        QStringList flags;
        if (row.source == RowSource::None) flags << QStringLiteral("not-measured");
        if (row.source == RowSource::Table) flags << QStringLiteral("from-table");
        // Without a reference above 0 there is nothing to compare with, and a missing level beyond
        // the recording says nothing about the tonewheel, so neither may end up as low.
        if (row.source != RowSource::None && !row.flags.contains(QStringLiteral("beyond-recording")) && row.reference > 0.0) {
            // A level of nothing against a reference lies infinitely far below it.
            if (!row.vsReference || *row.vsReference < -limits.levelDb) flags << QStringLiteral("low");
            else if (*row.vsReference > limits.levelDb) flags << QStringLiteral("high");
        }
        if (AbovePedalRange(row.tonewheel) && row.thd && *row.thd > limits.thdPercent) flags << QStringLiteral("distorted");
        // Only measured rows have cents, so a row taken from the table never becomes off-pitch.
        if (report.pitchCents && row.cents && std::abs(*row.cents - *report.pitchCents) > limits.pitchCents)
            flags << QStringLiteral("off-pitch");
        if (row.leakageDb && *row.leakageDb > limits.leakageDb) flags << QStringLiteral("leaking");
        if (!row.unknownLeaks.empty()) flags << QStringLiteral("not-resolved");
        if (record.tonewheel(row.tonewheel).clipped) flags << QStringLiteral("clipped");
        flags << row.flags;  // beyond-recording and hum, found above
        QStringList ordered;
        // Walking the fixed list instead of the gathered one gives every row the same order,
        // whichever test found a flag first.
        for (const QString& flag : ReportFlags())
            if (flags.contains(flag)) ordered << flag;
        row.flags = ordered;
        // row.flags must hold the final list by now, because Attention reads its reasons from
        // there.
        if (const auto item = Attention(row, report)) report.attention.push_back(*item);
    }
    // Rows of equal severity keep the order in which they were added, that is by rising tonewheel
    // number.
    std::stable_sort(report.attention.begin(), report.attention.end(),
                     [](const AttentionItem& a, const AttentionItem& b) { return a.severity > b.severity; });
    return report;
}

// The order of the tests matters: a named line comes first, then "n.r.", and the bound last. A
// bound printed while a tonewheel's leakage is unknown would promise more than was measured.
QString LeakageText(const ReportRow& row) {
    if (row.leakageDb) return QStringLiteral("%1 (%2)").arg(FormatReportValue(row.leakageDb, 1)).arg(row.leakageFrom);
    if (!row.unknownLeaks.empty()) return QStringLiteral("n.r.");
    if (row.leakageBelowDb) return QStringLiteral("< ") + numberFormat().shortest(*row.leakageBelowDb);
    return {};
}

QString FlagsText(const ReportRow& row) {
    // Works on a copy, so the row keeps the plain flag name that ReportCsv and ReportVerdictLines
    // look for or print.
    QStringList flags = row.flags;
    const auto notResolved = flags.indexOf(QStringLiteral("not-resolved"));
    if (notResolved >= 0) flags[notResolved] += QStringLiteral(": ") + FormatTonewheelRanges(row.unknownLeaks, QStringLiteral(" "));
    return flags.join(QLatin1Char(' '));
}

QStringList ReportSummaryLines(const GeneratorReport& report) {
    // The record's missing list holds the tonewheels without a valid tick, so the rest were
    // measured: with 3 missing, 88 of 91.
    const int measured = kMeasuredTonewheels - static_cast<int>(report.missing.size());
    QString count = QStringLiteral("tonewheels measured: %1 of %2").arg(measured).arg(kMeasuredTonewheels);
    // Summary lines hold no comma, so a CSV reader that does not skip them still sees one field.
    if (!report.missing.empty()) count += QStringLiteral("; missing: ") + FormatTonewheelRanges(report.missing, QStringLiteral(" "));
    const auto rowsFrom = [&report](RowSource source) {
        return std::count_if(report.rows.begin(), report.rows.end(), [source](const ReportRow& row) { return row.source == source; });
    };
    const QString rows = QStringLiteral("rows: %1 from this run; %2 from the table (its levels and harmonics as they stand); %3 not measured")
                             .arg(rowsFrom(RowSource::Run))
                             .arg(rowsFrom(RowSource::Table))
                             .arg(rowsFrom(RowSource::None));
    const QString pitch =
        report.pitchCents
            ? QStringLiteral("generator pitch: %1 cents (median over the measured tonewheels 13 to 91)").arg(Signed(*report.pitchCents, 2))
            : QStringLiteral("generator pitch: not measured (no tonewheel 13 to 91 measured)");

    // How many rows were analysed at each length, longest first.
    QString analysis = QStringLiteral("analysis: 4-term Blackman-Harris window over the longest steady stretch of each tonewheel of this "
                                      "run (0.5 to 1.5 s); each line's level from the power over its main lobe");
    int analysed = 0;
    // Rows that were not analysed have a length of 0 and match none of these, so the sum is the
    // number of rows whose harmonics come from the analysis.
    for (auto length = kAnalysisLengths.rbegin(); length != kAnalysisLengths.rend(); ++length) {
        const auto n = std::count_if(report.rows.begin(), report.rows.end(), [&](const ReportRow& row) { return row.analysedSamples == *length; });
        if (n > 0) analysis += QStringLiteral("; %1 s: %2").arg(Seconds(*length)).arg(n);
        analysed += static_cast<int>(n);
    }
    if (!report.notAnalysed.empty())
        analysis += QStringLiteral("; steady under 0.5 s and not analysed: ") + FormatTonewheelRanges(report.notAnalysed, QStringLiteral(" "));
    // Table rows and measured but unanalysed rows both took their harmonics from the table: 5 of
    // the first and 2 of the second give 7. Measured rows beyond the recording have no harmonics
    // and are in neither count.
    const int fromTable = static_cast<int>(rowsFrom(RowSource::Table)) + static_cast<int>(report.notAnalysed.size());
    const QString harmonics = QStringLiteral("THD and k2 to k7: from the analysis in %1 rows; from the table's 60 ms readings in %2 rows "
                                             "(empty where the instrument does not reach them and in the pedal range where it cannot part them)")
                                  .arg(analysed)
                                  .arg(fromTable);
    const QString leakage = QStringLiteral("leakage: from the analysis only; the strongest line of another tonewheel where the "
                                           "generator's speed puts it; above the pedal range a line on a harmonic above the 7th is the "
                                           "tonewheel's that lies there (the compartment partner n+48 on the 16th); lines on the "
                                           "fundamental or k2 to k7 or a pedal tonewheel's harmonics or mains hum are not "
                                           "resolved; under -80 dB or the noise floor no tonewheel is named; a leakage below -80 dB "
                                           "speaks only of the lines resolved");

    const ReportLimits& l = report.limits;
    const QString limits = QStringLiteral("limits: level %1 dB; THD %2 %; leakage %3 dB; off-pitch %4 cents")
                               .arg(numberFormat().shortest(l.levelDb), numberFormat().shortest(l.thdPercent),
                                    numberFormat().shortest(l.leakageDb), numberFormat().shortest(l.pitchCents));
    QStringList lines{count, rows, pitch, analysis, harmonics, leakage, limits};
    if (!report.conditions.isEmpty()) lines << QStringLiteral("conditions: ") + report.conditions;

    QString recording = QStringLiteral("recording: %1 samples per second").arg(report.sourceRate);
    // Only a source at another rate was converted and has a pass band worth stating; it is rounded
    // down so that the text does not claim more than the recording holds.
    if (report.sourceRate != kSampleRate) {
        recording += QStringLiteral(" converted to %1; it holds lines up to %2 Hz").arg(kSampleRate).arg(std::floor(report.passBandHz));
        std::vector<int> beyond;
        for (const ReportRow& row : report.rows)
            if (row.flags.contains(QStringLiteral("beyond-recording"))) beyond.push_back(row.tonewheel);
        if (!beyond.empty()) recording += QStringLiteral("; beyond it: ") + FormatTonewheelRanges(beyond, QStringLiteral(" "));
    }
    lines << recording;

    // No row analysed and no hum found are different answers and must not read alike: the first
    // says nothing about the hum, the second says it was looked for.
    if (report.analysedRows == 0)
        lines << QStringLiteral("mains hum: not measured (no row analysed)");
    else if (report.humFamily == 0)
        lines << QStringLiteral("mains hum: none found in the %1 rows analysed").arg(report.analysedRows);
    else
        lines << QStringLiteral("mains hum: %1 Hz and its harmonics found up to %2 Hz in %3 of %4 rows analysed; %5 mV; %6 dB "
                                "against the median tone")
                     .arg(report.humFamily)
                     .arg(report.humTopHz)
                     .arg(report.humRows)
                     .arg(report.analysedRows)
                     .arg(report.humMv ? QString::number(*report.humMv, 'f', 3) : QStringLiteral("?"),
                          report.humDb ? Db1(*report.humDb) : QStringLiteral("?"));
    return lines;
}

QStringList ReportVerdictLines(const GeneratorReport& report) {
    QStringList counts;
    for (const QString& flag : ReportFlags()) {
        // Flags carried by no row are left out, and a row with several flags counts under each, so
        // the counts may add up to more than the number of rows.
        const auto n = std::count_if(report.rows.begin(), report.rows.end(), [&flag](const ReportRow& row) { return row.flags.contains(flag); });
        if (n > 0) counts << QStringLiteral("%1 %2").arg(flag).arg(n);
    }
    // The two plural endings go opposite ways: "1 tonewheel needs attention", but "3 tonewheels
    // need attention".
    QString verdict = report.attention.empty()
                          ? QStringLiteral("verdict: no tonewheel needs attention")
                          : QStringLiteral("verdict: %1 tonewheel%2 need%3 attention")
                                .arg(report.attention.size())
                                .arg(report.attention.size() == 1 ? QString() : QStringLiteral("s"))
                                .arg(report.attention.size() == 1 ? QStringLiteral("s") : QString());
    if (!counts.isEmpty()) verdict += QStringLiteral("; flags: ") + counts.join(QStringLiteral("; "));
    QStringList lines{verdict};
    for (const AttentionItem& item : report.attention) lines << QStringLiteral("attention: ") + item.text;
    // Hum is the workshop's, not a tonewheel's: named once, with the rows whose values it moved.
    if (report.humFamily != 0) {
        std::vector<int> moved;
        for (const ReportRow& row : report.rows)
            if (row.flags.contains(QStringLiteral("hum"))) moved.push_back(row.tonewheel);
        QString hum = QStringLiteral("hum: mains %1 Hz").arg(report.humFamily);
        // The family can be known without a level in mV, when none of the rows showing it has a
        // level above 0; the line then names the mains frequency alone.
        if (report.humMv && report.humDb) hum += QStringLiteral(" at %1 mV (%2 dB against the median tone)").arg(QString::number(*report.humMv, 'f', 3), Db1(*report.humDb));
        hum += moved.empty() ? QStringLiteral("; it moved no value")
                             : QStringLiteral("; it moved the values of ") + FormatTonewheelRanges(moved, QStringLiteral(" "));
        lines << hum;
    }
    return lines;
}

QStringList ReportLegendLines(const GeneratorReport& report) {
    // The limits are taken from the report, so the legend states those the flags were set with.
    // The tonewheel ranges, the 0.5 s and the -80 dB are fixed text and must be changed by hand
    // along with the code they describe.
    const ReportLimits& l = report.limits;
    const QString level = numberFormat().shortest(l.levelDb);
    return {
        QStringLiteral("TG: the tonewheel; Note: its note"),
        QStringLiteral("Level mV: the table's Level; Ref mV: the table's Ref; vs Ref dB: the level against the reference"),
        QStringLiteral("Freq. Hz and Cents: the frequency measured and its distance from the tonewheel's nominal frequency"),
        QStringLiteral("THD %: the harmonics 2 to 7 together against the fundamental; a * marks a 60 ms value from the table "
                       "where the long analysis did not reach the tonewheel (no steady stretch of 0.5 s)"),
        QStringLiteral("k2 to k7 lie where other tonewheels turn: k2 holds the line of the octave wheel n+12, k3 that of n+19, "
                       "k4 that of n+24, k6 that of n+31, as far as those exist; what leaks from them shows there"),
        QStringLiteral("Leak. dB: the strongest line of another tonewheel against the fundamental; the tonewheel in brackets is "
                       "the one leaking in; \"< -80\": no line resolved stands above -80 dB (or above the noise floor given); "
                       "\"n.r.\": nothing named, and a line could not be resolved (see not-resolved)"),
        QStringLiteral("graph page: a red triangle under the top edge marks a level beyond the graph's axis, drawn on that edge"),
        QStringLiteral("not-measured: no valid measurement in this run and no level in the table"),
        QStringLiteral("from-table: not measured in this run; the table's level and 60 ms harmonics as they stand"),
        QStringLiteral("beyond-recording: the tone lies above what the recording's sample rate holds; no level is given"),
        QStringLiteral("low / high: the level lies more than %1 dB below / above the reference").arg(level),
        QStringLiteral("distorted: THD above %1 % (tonewheels 13 to 91)").arg(numberFormat().shortest(l.thdPercent)),
        QStringLiteral("off-pitch: more than %1 cents from the generator's pitch").arg(numberFormat().shortest(l.pitchCents)),
        QStringLiteral("leaking: another tonewheel's line above %1 dB").arg(numberFormat().shortest(l.leakageDb)),
        QStringLiteral("not-resolved: the tonewheels named lie where their line cannot be told apart (on the fundamental, on a "
                       "pedal tonewheel's harmonics, on mains hum) and show in no value: what they leak is not known; for "
                       "tonewheels 1 to 12 the compartment partner n+48 lies on the 16th harmonic and cannot be told from it"),
        QStringLiteral("clipped: the input reached full scale while the tonewheel was measured"),
        QStringLiteral("hum: a line of mains hum found lies on the tone or on a harmonic measured, strong enough to move its "
                       "printed value; those values hold hum"),
    };
}

QByteArray ReportCsv(const GeneratorReport& report) {
    QStringList lines{kReportCsvHeader};
    for (const ReportRow& row : report.rows) {
        // The cells must follow kReportCsvHeader column by column: ten here, six harmonics, then
        // four and five more below, 25 in all. A column added in one place only shifts every value
        // after it.
        QStringList cells{QString::number(row.tonewheel),
                          row.note,
                          QString::number(row.validTicks),
                          row.analysedSamples > 0 ? Seconds(row.analysedSamples) : QString(),
                          Shortest(row.level),
                          numberFormat().shortest(row.reference),
                          FormatReportValue(row.vsReference, 2),
                          FormatReportValue(row.frequency, 3),
                          FormatReportValue(row.cents, 2),
                          FormatReportValue(row.thd, 2)};
        for (const auto& harmonic : row.harmonics) cells << FormatReportValue(harmonic, 2);
        // A leakageFrom of 0 means no tonewheel was named and gives an empty cell.
        cells << FormatReportValue(row.leakageDb, 1) << (row.leakageFrom > 0 ? QString::number(row.leakageFrom) : QString())
              << FormatTonewheelRanges(row.notResolved, QStringLiteral(" ")) << row.flags.join(QLatin1Char(' '));
        QStringList partners;
        // Index i belongs to harmonic i + 2, so 31 at index 1 is written as "k3:31"; 0 means no
        // tonewheel hides that harmonic.
        for (size_t i = 0; i < row.harmonicPartners.size(); ++i)
            if (row.harmonicPartners[i] != 0) partners << QStringLiteral("k%1:%2").arg(i + 2).arg(row.harmonicPartners[i]);
        // The origin is named only when the row has a harmonic or THD to speak of. A pedal
        // tonewheel without an analysis is marked as 60 ms but received no values, so its cell
        // stays empty.
        const bool hasHarmonics = row.thd || std::any_of(row.harmonics.begin(), row.harmonics.end(), [](const auto& k) { return k.has_value(); });
        cells << (!hasHarmonics ? QString() : row.harmonicsFrom60ms ? QStringLiteral("60 ms") : QStringLiteral("analysis"))
              << partners.join(QLatin1Char(' ')) << FormatReportValue(row.leakageBelowDb, 0) << FormatReportValue(row.humDb, 1)
              << FormatTonewheelRanges(row.unknownLeaks, QStringLiteral(" "));
        // The cells are joined without quoting, so none may contain a comma; that is why the lists
        // inside a cell are separated by blanks.
        lines << cells.join(QLatin1Char(','));
    }
    // The whole line is quoted, with its "# " inside the quotes, and inner quotes are doubled, as
    // CSV readers expect. The copy is needed because replace changes the string it is called on.
    const auto comment = [](const QString& line) {
        const QString text = QStringLiteral("# ") + line;
        if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))) return text;
        return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    for (const QString& line : ReportSummaryLines(report) + ReportVerdictLines(report) + ReportDetailsLines(report.details))
        lines << comment(line);
    // join puts line ends only between the lines, so the last one gets its own here.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace ws
