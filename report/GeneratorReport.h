// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The generator report: one row per tonewheel 1 to 91 with the table's levels, this run's
// frequency, harmonics, leakage and clipping from the analysis of its steady stretches (or the
// table's harmonics where this run has none), and the flags a technician checks after a sweep;
// and a summary of the whole generator.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "measurement/LevelCells.h"
#include "measurement/RunRecord.h"

namespace ws {

struct ReportLimits {
    double levelDb = 3.0;        // low / high: level this many dB below / above a non-zero reference
    double thdPercent = 10.0;    // distorted: THD above this, tonewheels 13 to 91
    double leakageDb = -35.0;    // leaking: leakage above this
    double pitchCents = 20.0;    // off-pitch: this far from the generator's pitch
};

// Where a row's values come from.
enum class RowSource {
    None,   // not measured in this run, and the table holds no level for it
    Run,    // measured in this run
    Table,  // not measured in this run: the table's level and harmonics as they stand
};

// One row. Values that were not measured are empty, never 0.
struct ReportRow {
    int tonewheel = 0;
    QString note;
    RowSource source = RowSource::None;
    int validTicks = 0;      // "measured": the valid ticks that measured it in this run
    int analysedSamples = 0; // the length of its analysis at 44100 per second; 0: not analysed
    std::optional<double> level;        // mV, the table's Level
    double reference = 0.0;             // mV, the table's Ref; 0: none
    std::optional<double> vsReference;  // dB, level against reference
    std::optional<double> frequency;    // Hz
    std::optional<double> cents;
    std::optional<double> thd;          // per cent, over the harmonics measured
    std::array<std::optional<double>, 6> harmonics;  // per cent, k2 to k7
    std::optional<double> leakageDb;
    int leakageFrom = 0;                // the tonewheel of that line
    std::vector<int> notResolved;       // tonewheels whose line lies on the tone or its harmonics
    QStringList flags;
};

struct GeneratorReport {
    std::vector<ReportRow> rows;  // tonewheels 1 to 91
    std::vector<int> missing;     // tonewheels without a valid tick
    // Measured in this run without a steady stretch of 0.5 s: not analysed.
    std::vector<int> notAnalysed;
    // Median cents over the measured tonewheels 13 to 91; empty when none of them was measured.
    std::optional<double> pitchCents;
    ReportLimits limits;
    QString conditions;  // FormatConditionsLine of the table the report was made from
};

// Rows measured in this run come from the record: frequency and cents, and, where a steady
// stretch was analysed, THD, k2 to k7 and leakage from its analysis; the other rows take their
// harmonics from the table, empty where the 60 ms instrument never searches them. The record's
// stretches must have been analysed (RunRecord::finish).
GeneratorReport BuildGeneratorReport(const LevelCells& table, const RunRecord& record, const ReportLimits& limits,
                                     const QString& conditions);

// A value with a fixed number of decimals and "." as separator; "" when there is none.
QString FormatReportValue(const std::optional<double>& value, int decimals);

// The CSV header, exactly as the file writes it.
inline const QString kReportCsvHeader = QStringLiteral(
    "tonewheel,note,measured,analysis_s,level_mV,reference_mV,vs_reference_dB,frequency_Hz,cents,thd_percent,k2,k3,k4,"
    "k5,k6,k7,leakage_dB,leakage_from,not_resolved,flags");

// The summary lines, without their leading "# ": measured count and missing tonewheels, where the
// rows come from, the generator's pitch, the analysis, where k-values and leakage come from, the
// limits and the conditions. The PDF prints them as they are.
QStringList ReportSummaryLines(const GeneratorReport& report);

// The report as CSV: UTF-8, comma separated, "." decimals, lines ending in "\r\n"; the header, the
// 91 rows, then the summary lines each beginning with "# ".
QByteArray ReportCsv(const GeneratorReport& report);

}  // namespace ws
