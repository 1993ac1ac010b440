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
#include "table/ReportDetails.h"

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
    std::vector<int> notResolved;       // tonewheels whose line lies on the tone, its harmonics or hum
    // Of those, the ones whose line shows in no value of the row: not on a harmonic k2 to k7 that
    // was measured (which then holds it). What leaks from them is not known.
    std::vector<int> unknownLeaks;
    // Where THD and k2 to k7 come from: the long analysis, or the table's 60 ms readings.
    bool harmonicsFrom60ms = false;
    std::array<int, 6> harmonicPartners{};  // the tonewheel showing in k2 to k7, which is then empty
    std::optional<double> leakageBelowDb;   // no line named: every line resolved lies below this
    std::optional<double> humDb;            // the hum found in its analysis, against its fundamental
    QStringList flags;
};

// A row that needs attention and why, in words; severity: how far beyond its limit the worst
// reason lies (dB), for putting the worst first.
struct AttentionItem {
    int tonewheel = 0;
    QString text;
    double severity = 0.0;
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
    ReportDetails details;
    // The source of this run's ticks: its lowest rate (samples per second) and what it holds (Hz).
    int sourceRate = kSampleRate;
    double passBandHz = kSampleRate / 2.0;
    int analysedRows = 0;
    // Mains hum over the run: 50 or 60 when found (0: none), in how many analysed rows, its median
    // level in mV and against the median tone (dB).
    int humFamily = 0;
    int humRows = 0;
    int humTopHz = 0;  // the highest line of it found in any row (Hz)
    std::optional<double> humMv;
    std::optional<double> humDb;
    std::vector<AttentionItem> attention;  // worst first
};

// Rows measured in this run come from the record: frequency and cents, and, where a steady
// stretch was analysed, THD, k2 to k7 and leakage from its analysis; the other rows take their
// harmonics from the table, empty where the 60 ms instrument never searches them. The record's
// stretches must have been analysed (RunRecord::finish).
GeneratorReport BuildGeneratorReport(const LevelCells& table, const RunRecord& record, const ReportLimits& limits,
                                     const QString& conditions, const ReportDetails& details = {});

// Every flag a row may carry, in the order rows list them.
const QStringList& ReportFlags();

// A value with a fixed number of decimals and "." as separator; "" when there is none.
QString FormatReportValue(const std::optional<double>& value, int decimals);

// The CSV header, exactly as the file writes it.
inline const QString kReportCsvHeader = QStringLiteral(
    "tonewheel,note,measured,analysis_s,level_mV,reference_mV,vs_reference_dB,frequency_Hz,cents,thd_percent,k2,k3,k4,"
    "k5,k6,k7,leakage_dB,leakage_from,not_resolved,flags,harmonics_from,not_resolved_harmonics,leakage_below_dB,hum_dB,"
    "leakage_unknown_from");

// The summary lines, without their leading "# ": measured count and missing tonewheels, where the
// rows come from, the generator's pitch, the analysis, where k-values and leakage come from, the
// limits, the conditions, the recording, the mains hum. The PDF prints them as they are.
QStringList ReportSummaryLines(const GeneratorReport& report);

// The verdict: the count of each flag carried, one line per tonewheel that needs attention,
// worst first, each with its reasons in words; then the mains hum once, with the rows whose values it moved.
QStringList ReportVerdictLines(const GeneratorReport& report);

// What every column, flag and mark of the report means.
QStringList ReportLegendLines(const GeneratorReport& report);

// A row's leakage as the PDF prints it: "-25.0 (71)" with the tonewheel leaking in; when none is
// named "< -80", or "n.r." when a line could not be resolved; "" when none could be read.
QString LeakageText(const ReportRow& row);

// A row's flags as the PDF prints them: not-resolved followed by the tonewheels it speaks of.
QString FlagsText(const ReportRow& row);

// The report as CSV: UTF-8, comma separated, "." decimals, lines ending in "\r\n"; the header, the
// 91 rows, then the summary, the verdict and the report details, each line beginning with "# "
// (quoted where it holds a comma or a quote).
QByteArray ReportCsv(const GeneratorReport& report);

}  // namespace ws
