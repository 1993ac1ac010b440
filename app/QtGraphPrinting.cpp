// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtGraphPrinting.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>

#include "graph/GraphPrinting.h"
#include "table/PrintDate.h"
#include "app/dialogs/QtDialogFocus.h"
#include "app/dialogs/QtPrintJob.h"

namespace ws {
namespace {

// Starts the refresh timer when printing is over, however it ended.
class TimerRestart {
public:
    explicit TimerRestart(QTimer& timer) : timer_(timer) {}
    ~TimerRestart() { timer_.start(); }
    // A copy would start the timer a second time when destroyed.
    TimerRestart(const TimerRestart&) = delete;
    TimerRestart& operator=(const TimerRestart&) = delete;

private:
    QTimer& timer_;
};

const QString kFailure = QStringLiteral("The graph could not be printed: %1");

}  // namespace

void PrintGraph1Click(QWidget* parent, const LevelCells& table, GraphGeometry& geometry, QSize graphBitmapSize,
                      const QString& conditions, QTimer& TimerRefresh, Notifier& notifier, MeasurementState& state) {
    // The dialog runs an event loop of its own, in which ticks would otherwise go on firing.
    TimerRefresh.stop();
    // Declared before the printer and the dialog, so it is destroyed after them: the timer starts
    // last, on the early return as well as at the end.
    const TimerRestart restart(TimerRefresh);
    QPrinter printer(QPrinter::HighResolution);
    const DialogFocusReturn focusReturn(parent);
    QPrintDialog dialog(&printer, parent);
    // Nothing has been drawn yet, so geometry still holds the screen layout and needs no rescale.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintGraphTo(printer, table, geometry, graphBitmapSize, conditions, notifier);
    state.RescalePending = true;
}

void PrintGraphTo(QPrinter& printer, const LevelCells& table, GraphGeometry& geometry, QSize graphBitmapSize,
                  const QString& conditions, Notifier& notifier) {
    PrintDate printed = FormatPrintDate(QDateTime::currentDateTime());
    printed.conditions = conditions;
    RunPrintJob(printer, kGraphPrintTitle, kFailure, notifier, [&](Canvas& canvas) -> QString {
        // The page size is asked of the printer inside the job, in the printer's own dots.
        PrintGraphPage(canvas, printer.width(), printer.height(), graphBitmapSize.width(), graphBitmapSize.height(),
                       table, geometry, printed);
        return {};
    });
}

}  // namespace ws
