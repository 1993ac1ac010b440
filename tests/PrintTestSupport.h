// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for tests of printouts: a notifier that records, answering a print dialog, and the page
// count of a PDF file.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPrintDialog>
#include <QProcess>
#include <QPrinter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "common/Notifier.h"

namespace ws {

class RecordingNotifier final : public Notifier {
public:
    void showWarning(const QString& text) override { warnings << text; }
    void showError(const QString& text) override { errors << text; }
    QStringList warnings;
    QStringList errors;
};

// Runs answer on the print dialog as soon as it is open; the dialog's exec() runs the event loop
// that delivers it. answer must close the dialog.
inline void WhenPrintDialogOpens(std::function<void(QPrintDialog&)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start(10);
}

// Accepts a print dialog as set up by the program, printing to a PDF file. (done() keeps the
// printer as it is; accept() would first copy the dialog's own widgets into it.)
inline void AcceptToPdf(QPrintDialog& dialog, const QString& pdfPath) {
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog.printer()->setOutputFileName(pdfPath);
    dialog.done(QDialog::Accepted);
}

// Pages of a PDF as written by Qt (page objects in plain text, no object streams); -1 when the
// file cannot be read.
inline int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    for (auto it = pageObject.globalMatch(text); it.hasNext(); it.next()) ++pages;
    return pages;
}

// The text of page `page` (from 1) of a PDF, or of every page when 0, as pdftotext lays it out;
// runs of blanks come out as one.
inline QString PdfText(const QString& path, int page = 0) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0) arguments << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
    text.waitForFinished(30000);
    return QString::fromUtf8(text.readAllStandardOutput());
}

// One page of a PDF rendered at dpi dots per inch by pdftoppm (poppler-utils); a null image when
// it cannot be rendered.
inline QImage RenderPdfPage(const QString& path, int page, int dpi) {
    const QString prefix = path + QStringLiteral(".page");
    QProcess render;
    const QString pageNumber = QString::number(page);
    const QStringList arguments = {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                                   QString::number(dpi),   QStringLiteral("-f"),          pageNumber,
                                   QStringLiteral("-l"),   pageNumber,                    path,
                                   prefix};
    render.start(QStringLiteral("pdftoppm"), arguments);
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return QImage();
    return QImage(prefix + QStringLiteral(".png"));
}

}  // namespace ws
