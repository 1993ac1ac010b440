// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "common/QPainterCanvas.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphPrinting.h"
#include "report/ReportPrinting.h"

namespace ws {
namespace {

constexpr int kPdfDotsPerInch = 300;
// A printer's unprintable border; the pages lay themselves out inside what is left.
constexpr double kPdfMarginMillimetres = 5.0;

QString Problem(const QString& fileName, const QString& reason) {
    return QStringLiteral("The report could not be written to %1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

// The graph page as printed, then the rows pages.
QString DrawPdf(QPdfWriter& writer, const GeneratorReport& report, const ReportSources& sources) {
    QPainter painter;
    if (!painter.begin(&writer)) return QStringLiteral("the PDF could not be started.");
    QPainterCanvas canvas(painter);
    PrintDate printed = FormatPrintDate(QDateTime::currentDateTime());
    printed.conditions = sources.conditions;

    GraphGeometry pageGeometry;
    PrintGraphPage(canvas, writer.width(), writer.height(), sources.graphBitmapSize.width(),
                   sources.graphBitmapSize.height(), sources.table, pageGeometry, printed);

    const std::vector<ReportRow> rows = FlaggedRows(report);
    const std::vector<int> perPage = ReportRowsPerPage(canvas, writer.height(), report);
    auto next = rows.begin();
    for (size_t page = 0; page < perPage.size(); ++page) {
        if (!writer.newPage()) return QStringLiteral("the PDF refused a new page.");
        const std::vector<ReportRow> pageRows(next, next + perPage[page]);
        next += perPage[page];
        PrintReportRowsPage(canvas, writer.width(), writer.height(), report, pageRows, static_cast<int>(page),
                            static_cast<int>(perPage.size()), printed);
    }
    return painter.end() ? QString() : QStringLiteral("the PDF could not be finished.");
}

}  // namespace

bool IsReportFileName(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("pdf");
}

FileOutcome WriteGeneratorReport(const QString& fileName, const ReportSources& sources) {
    const bool csv = QFileInfo(fileName).suffix().toLower() == QLatin1String("csv");
    if (!IsReportFileName(fileName))
        return FileOutcome::failure(QStringLiteral("A report is written as CSV (.csv) or PDF (.pdf), not as %1.")
                                        .arg(QDir::toNativeSeparators(fileName)));

    const GeneratorReport report = BuildGeneratorReport(sources.table, sources.record, sources.limits, sources.conditions);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return FileOutcome::failure(Problem(fileName, file.errorString()));
    if (csv) {
        if (file.write(ReportCsv(report)) < 0) return FileOutcome::failure(Problem(fileName, file.errorString()));
    } else {
        QPdfWriter writer(&file);
        writer.setTitle(kReportPrintTitle);
        writer.setCreator(QStringLiteral("Wheelsight"));
        writer.setResolution(kPdfDotsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(kPdfMarginMillimetres, kPdfMarginMillimetres, kPdfMarginMillimetres,
                                        kPdfMarginMillimetres),
                              QPageLayout::Millimeter);
        if (const QString failure = DrawPdf(writer, report, sources); !failure.isEmpty())
            return FileOutcome::failure(Problem(fileName, failure));
    }
    if (!file.commit()) return FileOutcome::failure(Problem(fileName, file.errorString()));
    return FileOutcome::success();
}

}  // namespace ws
