#include "report/GeneratorReport.h"

#include <cmath>

#include "common/NumberFormat.h"
#include "measurement/TonewheelRanges.h"
#include "measurement/Tonewheels.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// The pedal range's complex tonewheels stay out of the pitch and the distortion flag.
bool AbovePedalRange(int tonewheel) { return tonewheel > kPedalTonewheels; }

QString Shortest(const std::optional<double>& value) { return value ? numberFormat().shortest(*value) : QString(); }

QString Signed(double value, int decimals) { return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', decimals); }

}  // namespace

QString FormatReportValue(const std::optional<double>& value, int decimals) {
    return value ? QString::number(*value, 'f', decimals) : QString();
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
        if (run.validTicks > 0) {
            row.level = TextToNumber(table.cell(ColLevel, t));
            if (row.reference > 0.0 && *row.level > 0.0) row.vsReference = 20.0 * std::log10(*row.level / row.reference);
            row.frequency = run.frequency;
            row.cents = run.cents;
            row.thd = TextToNumber(table.cell(ColDistort, t));
            for (size_t i = 0; i < row.harmonics.size(); ++i)
                row.harmonics[i] = TextToNumber(table.cell(ColK2 + static_cast<int>(i), t));
            row.leakageDb = run.leakageDb;
            if (AbovePedalRange(t) && run.cents) pitchCents.push_back(*run.cents);
        }
        report.rows.push_back(row);
    }
    if (!pitchCents.empty()) report.pitchCents = Median(pitchCents);

    for (ReportRow& row : report.rows) {
        if (row.validTicks == 0) {
            row.flags << QStringLiteral("not-measured");
            continue;
        }
        if (row.reference > 0.0) {
            // A level of nothing against a reference lies infinitely far below it.
            if (!row.vsReference || *row.vsReference < -limits.levelDb) row.flags << QStringLiteral("low");
            else if (*row.vsReference > limits.levelDb) row.flags << QStringLiteral("high");
        }
        if (AbovePedalRange(row.tonewheel) && *row.thd > limits.thdPercent) row.flags << QStringLiteral("distorted");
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
    const QString pitch =
        report.pitchCents
            ? QStringLiteral("generator pitch: %1 cents (median over the measured tonewheels 13 to 91)").arg(Signed(*report.pitchCents, 2))
            : QStringLiteral("generator pitch: not measured (no tonewheel 13 to 91 measured)");
    const ReportLimits& l = report.limits;
    const QString limits = QStringLiteral("limits: level %1 dB; THD %2 %; leakage %3 dB; off-pitch %4 cents")
                               .arg(numberFormat().shortest(l.levelDb), numberFormat().shortest(l.thdPercent),
                                    numberFormat().shortest(l.leakageDb), numberFormat().shortest(l.pitchCents));
    QStringList lines{count, pitch, limits};
    if (!report.conditions.isEmpty()) lines << QStringLiteral("conditions: ") + report.conditions;
    return lines;
}

QByteArray ReportCsv(const GeneratorReport& report) {
    QStringList lines{kReportCsvHeader};
    for (const ReportRow& row : report.rows) {
        QStringList cells{QString::number(row.tonewheel),
                          row.note,
                          QString::number(row.validTicks),
                          Shortest(row.level),
                          numberFormat().shortest(row.reference),
                          FormatReportValue(row.vsReference, 2),
                          FormatReportValue(row.frequency, 3),
                          FormatReportValue(row.cents, 2),
                          Shortest(row.thd)};
        for (const auto& harmonic : row.harmonics) cells << Shortest(harmonic);
        cells << FormatReportValue(row.leakageDb, 1) << row.flags.join(QLatin1Char(' '));
        lines << cells.join(QLatin1Char(','));
    }
    for (const QString& line : ReportSummaryLines(report)) lines << QStringLiteral("# ") + line;
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

}  // namespace ws
