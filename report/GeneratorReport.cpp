// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/GeneratorReport.h"

#include <algorithm>
#include <cmath>

#include "common/NumberFormat.h"
#include "measurement/SpectrumAnalysis.h"
#include "measurement/TonewheelRanges.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// The pedal range's complex tonewheels stay out of the pitch and the distortion flag.
bool AbovePedalRange(int tonewheel) { return tonewheel > kPedalTonewheels; }

QString Shortest(const std::optional<double>& value) { return value ? numberFormat().shortest(*value) : QString(); }

QString Signed(double value, int decimals) { return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals); }

QString Seconds(int samples) { return numberFormat().shortest(static_cast<double>(samples) / kSampleRate); }

// A cell's number; empty when the cell is.
std::optional<double> CellValue(const LevelCells& table, int column, int tonewheel) {
    const QString text = table.cell(column, tonewheel);
    if (text.trimmed().isEmpty()) return std::nullopt;
    return TextToNumber(text);
}

// Distort and k2 to k7 as the table holds them, the harmonics the 60 ms instrument never searches
// left out: it sees only as far as its spectrum view is wide.
void TakeTableHarmonics(const LevelCells& table, ReportRow& row) {
    const int peakBin = static_cast<int>(std::lround(TonewheelFreq[static_cast<size_t>(row.tonewheel)] / kBinWidth));
    bool searched = false;
    for (size_t i = 0; i < row.harmonics.size(); ++i) {
        if (!HarmonicIsSearched(peakBin, static_cast<int>(i) + 2, kDesignedSpectrumWidth)) continue;
        searched = true;
        row.harmonics[i] = CellValue(table, ColK2 + static_cast<int>(i), row.tonewheel);
    }
    if (searched) row.thd = CellValue(table, ColDistort, row.tonewheel);
}

void TakeAnalysis(const ToneAnalysis& analysis, ReportRow& row) {
    row.analysedSamples = analysis.samples;
    row.harmonics = analysis.harmonics;
    row.thd = analysis.thd;
    row.leakageDb = analysis.leakageDb;
    row.leakageFrom = analysis.leakageFrom;
    row.notResolved = analysis.notResolved;
}

}  // namespace

QString FormatReportValue(const std::optional<double>& value, int decimals) {
    if (!value) return {};
    // A value that rounds to zero carries no sign: -0.001 cents is "0.00".
    const QString text = QString::number(*value, 'f', decimals);
    return text.startsWith(QLatin1Char('-')) && text.mid(1) == QString::number(0.0, 'f', decimals) ? text.mid(1) : text;
}

GeneratorReport BuildGeneratorReport(const LevelCells& table, const RunRecord& record, const ReportLimits& limits,
                                     const QString& conditions) {
    GeneratorReport report;
    report.limits = limits;
    report.conditions = conditions;
    report.missing = record.missing();

    std::vector<double> pitchCents;
    for (int t = 1; t <= kMeasuredTonewheels; ++t) {
        const TonewheelRun run = record.tonewheel(t);
        ReportRow row;
        row.tonewheel = t;
        row.note = NoteName(t);
        row.validTicks = run.validTicks;
        row.reference = TextToNumber(table.cell(ColRef, t));
        const double level = TextToNumber(table.cell(ColLevel, t));
        if (run.validTicks > 0) {
            row.source = RowSource::Run;
            row.frequency = run.frequency;
            row.cents = run.cents;
            if (run.analysis) {
                TakeAnalysis(*run.analysis, row);
            } else {
                TakeTableHarmonics(table, row);
                report.notAnalysed.push_back(t);
            }
            if (AbovePedalRange(t) && run.cents) pitchCents.push_back(*run.cents);
        } else if (level > 0.0) {
            row.source = RowSource::Table;
            TakeTableHarmonics(table, row);
        }
        if (row.source != RowSource::None) {
            row.level = level;
            if (row.reference > 0.0 && level > 0.0) row.vsReference = 20.0 * std::log10(level / row.reference);
        }
        report.rows.push_back(row);
    }
    if (!pitchCents.empty()) report.pitchCents = Median(pitchCents);

    for (ReportRow& row : report.rows) {
        if (row.source == RowSource::None) {
            row.flags << QStringLiteral("not-measured");
            continue;
        }
        if (row.source == RowSource::Table) row.flags << QStringLiteral("from-table");
        if (row.reference > 0.0) {
            // A level of nothing against a reference lies infinitely far below it.
            if (!row.vsReference || *row.vsReference < -limits.levelDb) row.flags << QStringLiteral("low");
            else if (*row.vsReference > limits.levelDb) row.flags << QStringLiteral("high");
        }
        if (AbovePedalRange(row.tonewheel) && row.thd && *row.thd > limits.thdPercent) row.flags << QStringLiteral("distorted");
        if (report.pitchCents && row.cents && std::abs(*row.cents - *report.pitchCents) > limits.pitchCents)
            row.flags << QStringLiteral("off-pitch");
        if (row.leakageDb && *row.leakageDb > limits.leakageDb) row.flags << QStringLiteral("leaking");
        if (record.tonewheel(row.tonewheel).clipped) row.flags << QStringLiteral("clipped");
    }
    return report;
}

QStringList ReportSummaryLines(const GeneratorReport& report) {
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
    QString analysis = QStringLiteral("analysis: 4-term Blackman-Harris window over the longest steady stretch of each tonewheel of this run (0.5 to 1.5 s)");
    int analysed = 0;
    for (auto length = kAnalysisLengths.rbegin(); length != kAnalysisLengths.rend(); ++length) {
        const auto n = std::count_if(report.rows.begin(), report.rows.end(), [&](const ReportRow& row) { return row.analysedSamples == *length; });
        if (n > 0) analysis += QStringLiteral("; %1 s: %2").arg(Seconds(*length)).arg(n);
        analysed += static_cast<int>(n);
    }
    if (!report.notAnalysed.empty())
        analysis += QStringLiteral("; steady under 0.5 s and not analysed: ") + FormatTonewheelRanges(report.notAnalysed, QStringLiteral(" "));
    const int fromTable = static_cast<int>(rowsFrom(RowSource::Table)) + static_cast<int>(report.notAnalysed.size());
    const QString harmonics = QStringLiteral("THD and k2 to k7: from the analysis in %1 rows; from the table's 60 ms readings in %2 rows "
                                             "(empty where the instrument does not reach them)")
                                  .arg(analysed)
                                  .arg(fromTable);
    const QString leakage = QStringLiteral("leakage: from the analysis only; the strongest line of another tonewheel where the "
                                           "generator's speed puts it; lines on the fundamental or its harmonics 2 to 8 are not resolved");

    const ReportLimits& l = report.limits;
    const QString limits = QStringLiteral("limits: level %1 dB; THD %2 %; leakage %3 dB; off-pitch %4 cents")
                               .arg(numberFormat().shortest(l.levelDb), numberFormat().shortest(l.thdPercent),
                                    numberFormat().shortest(l.leakageDb), numberFormat().shortest(l.pitchCents));
    QStringList lines{count, rows, pitch, analysis, harmonics, leakage, limits};
    if (!report.conditions.isEmpty()) lines << QStringLiteral("conditions: ") + report.conditions;
    return lines;
}

QByteArray ReportCsv(const GeneratorReport& report) {
    QStringList lines{kReportCsvHeader};
    for (const ReportRow& row : report.rows) {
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
        cells << FormatReportValue(row.leakageDb, 1) << (row.leakageFrom > 0 ? QString::number(row.leakageFrom) : QString())
              << FormatTonewheelRanges(row.notResolved, QStringLiteral(" ")) << row.flags.join(QLatin1Char(' '));
        lines << cells.join(QLatin1Char(','));
    }
    for (const QString& line : ReportSummaryLines(report)) lines << QStringLiteral("# ") + line;
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace ws
