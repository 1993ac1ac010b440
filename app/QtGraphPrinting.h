// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Printing the level graph on one page through the platform's print dialog and printer (or a
// PDF file).
#include <QSize>
#include <QString>

#include "common/Notifier.h"
#include "graph/GraphGeometry.h"
#include "measurement/LevelCells.h"
#include "measurement/MeasurementState.h"

class QPrinter;
class QTimer;
class QWidget;

namespace ws {

// The main window's "Print Graph". Stops TimerRefresh while the dialog is open and the page is
// drawn and starts it again afterwards, whatever its state was, also after a cancelled dialog or
// an error. After a printout (or a failed one) raises RescalePending, so the next tick redraws the
// screen graph and puts the screen layout back into geometry. graphBitmapSize is GraphBitmap's
// size, which gives the printed graph its aspect ratio. conditions: the line printed under the
// date (FormatConditionsLine), none when empty. Failures reach notifier.
void PrintGraph1Click(QWidget* parent, const LevelCells& table, GraphGeometry& geometry, QSize graphBitmapSize,
                      const QString& conditions, QTimer& TimerRefresh, Notifier& notifier, MeasurementState& state);

// The printout on a printer already set up (by the dialog, or for a PDF file): job title, the
// page, end of the document, which is ended also when drawing fails. Leaves the page's layout in
// geometry. Failures reach notifier.
void PrintGraphTo(QPrinter& printer, const LevelCells& table, GraphGeometry& geometry, QSize graphBitmapSize,
                  const QString& conditions, Notifier& notifier);

}  // namespace ws
