// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportFiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "common/QPainterCanvas.h"
#include "common/WholeFileWriter.h"
#include "graph/GraphGeometry.h"
#include "graph/GraphPrinting.h"
#include "report/ReportPrinting.h"

namespace ws {
namespace {

// Turns a generator report into a CSV or PDF file. WriteGeneratorReport refuses other suffixes,
// builds the report from its sources and collects the output in memory, as CSV text or through
// DrawPdf. DrawPdf lays the report out before it prints page 1, because every page names the total
// page count. The bytes go to WriteWholeFile only when drawing reported no failure. Between these
// steps an empty string means success, and any other text is the reason that Problem puts into the
// warning.
constexpr int kPdfDotsPerInch = 300;
// A printer's unprintable border; the pages lay themselves out inside what is left.
constexpr double kPdfMarginMillimetres = 5.0;

QString Problem(const QString& fileName, const QString& reason) {
    // Both values go in with one arg() call, so a "%2" inside the file name stays as it is and is
    // not replaced by the reason.
    return QStringLiteral("The report could not be written to %1: %2").arg(QDir::toNativeSeparators(fileName), reason);
}

// The text pages, the graph page as printed, the plots page, the rows pages.
QString DrawPdf(QPdfWriter& writer, const GeneratorReport& report, const ReportSources& sources) {
    QPainter painter;
    if (!painter.begin(&writer)) return QStringLiteral("the PDF could not be started.");
    QPainterCanvas canvas(painter);
    // Taken once, so that all pages carry the same time even if drawing runs past a minute.
    PrintDate printed = FormatPrintDate(QDateTime::currentDateTime());
    printed.conditions = sources.conditions;
    const int width = writer.width(), height = writer.height();
    const ReportLayout layout = LayOutReport(canvas, width, height, report);
    const int pages = layout.pageCount();
    int page = 0;
    // begin() has already opened the first page, so newPage() is called from page 2 on. The
    // counter is also the printed page number: call this exactly once before each page, in the
    // order ReportLayout counts them.
    const auto next = [&writer, &page] { return ++page == 1 || writer.newPage(); };

    for (const auto& lines : layout.textPages) {
        if (!next()) return QStringLiteral("the PDF refused a new page.");
        PrintReportTextPage(canvas, width, height, lines, page, pages, printed);
    }
    if (!next()) return QStringLiteral("the PDF refused a new page.");
    GraphGeometry pageGeometry;
    PrintGraphPage(canvas, width, height, sources.graphBitmapSize.width(), sources.graphBitmapSize.height(), sources.table,
                   pageGeometry, printed);
    // Same sizes as in the call above, so this describes the page just drawn. The marks need
    // pageGeometry, which PrintGraphPage has to fill first.
    const GraphPageLayout graph = ComputeGraphPage(width, height, sources.graphBitmapSize.width(), sources.graphBitmapSize.height());
    MarkLevelsBeyondGraph(canvas, pageGeometry, graph.Y, sources.table);
    PrintPageNumber(canvas, graph.left + graph.width, graph.top, page, pages);
    if (!next()) return QStringLiteral("the PDF refused a new page.");
    PrintReportPlotsPage(canvas, width, height, report, page, pages, printed);
    for (const auto& rows : layout.rowsPages) {
        if (!next()) return QStringLiteral("the PDF refused a new page.");
        PrintReportRowsPage(canvas, width, height, rows, page, pages, printed);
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

    const GeneratorReport report = BuildGeneratorReport(sources.table, sources.record, sources.limits, sources.conditions, sources.details);
    // The PDF is drawn whole in memory first: the file on disk is replaced only by a complete one.
    QByteArray bytes;
    if (csv) {
        bytes = ReportCsv(report);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(kReportPrintTitle);
        writer.setCreator(QStringLiteral("Wheelsight"));
        writer.setResolution(kPdfDotsPerInch);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // width() and height() then cover only the area inside the margins: A4 is 210 mm wide,
        // which leaves 200 mm or about 2362 pixels at 300 dots per inch. Set all this before
        // DrawPdf reads them.
        writer.setPageMargins(QMarginsF(kPdfMarginMillimetres, kPdfMarginMillimetres, kPdfMarginMillimetres,
                                        kPdfMarginMillimetres),
                              QPageLayout::Millimeter);
        if (const QString failure = DrawPdf(writer, report, sources); !failure.isEmpty())
            return FileOutcome::failure(Problem(fileName, failure));
    }
    if (const QString reason = WriteWholeFile(fileName, bytes); !reason.isEmpty())
        return FileOutcome::failure(Problem(fileName, reason));
    return FileOutcome::success();
}

}  // namespace ws
