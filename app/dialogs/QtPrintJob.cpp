// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/QtPrintJob.h"

#include <QPainter>
#include <QPrinter>
#include <exception>

#include "common/QPainterCanvas.h"

namespace ws {

// Runs the job and gathers one reason for failure, whether from starting the painter, drawing the
// pages, ending the document or an exception. It is reported once, after the painter is gone; an
// empty reason means success and shows nothing.
void RunPrintJob(QPrinter& printer, const QString& documentName, const QString& failureText, Notifier& notifier,
                 const std::function<QString(Canvas& canvas)>& drawPages) {
    printer.setDocName(documentName);
    QString failure;
    try {
        // The painter ends the document when it goes out of scope, after an error too.
        QPainter painter;
        if (!painter.begin(&printer)) {
            failure = QStringLiteral("the printer could not be started.");
        } else {
            QPainterCanvas canvas(painter);
            failure = drawPages(canvas);
            // end() runs after a failed drawing too, but its own failure never replaces the reason
            // drawPages gave.
            if (!painter.end() && failure.isEmpty()) failure = QStringLiteral("the printer could not finish the document.");
        }
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (!failure.isEmpty()) notifier.showWarning(failureText.arg(failure));
}

}  // namespace ws
