// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing the generator report as a file: CSV or PDF, chosen by the file's suffix.
#include <QSize>
#include <QString>

#include "measurement/LevelCells.h"
#include "measurement/RunRecord.h"
#include "report/GeneratorReport.h"
#include "table/FileOutcome.h"

namespace ws {

// What a report is made from: the level table, this run's record, the limits of the flags and the
// conditions line (FormatConditionsLine). graphBitmapSize gives the PDF's graph its aspect ratio,
// as it does the printed graph's. details: the header's organ and measurement.
struct ReportSources {
    const LevelCells& table;
    const RunRecord& record;
    ReportLimits limits;
    QString conditions;
    QSize graphBitmapSize;
    ReportDetails details = {};
};

// The designed size of the screen graph, for reports made without a screen.
inline constexpr QSize kDesignedGraphBitmapSize{766, 341};

// Whether fileName ends in ".csv" or ".pdf", in any case: the two kinds of report file.
bool IsReportFileName(const QString& fileName);

// Writes the report to fileName: ".csv" the CSV, ".pdf" the PDF on A4 (the report details, summary,
// verdict and legend, the graph page as printed, the plots of leakage and THD, then the flagged
// rows, every page numbered); any other suffix is refused. Written through a save
// file: a failure leaves an earlier file as it was and comes back as the warning.
FileOutcome WriteGeneratorReport(const QString& fileName, const ReportSources& sources);

}  // namespace ws
