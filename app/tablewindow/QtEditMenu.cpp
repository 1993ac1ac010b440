// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtEditMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "table/LevelTable.h"

namespace ws {
namespace {

// The command followed by the step's name, shown as it is: a "&" in a file name marks no key.
QString itemText(const char* command, QString step) {
    if (step.isEmpty()) return QString::fromLatin1(command);
    return QStringLiteral("%1 %2").arg(QLatin1String(command), step.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

}  // namespace

EditMenu AddEditMenu(QMenuBar& bar, LevelTable& table) {
    QMenu* menu = bar.addMenu(QStringLiteral("&Edit"));
    QAction* undo = menu->addAction(QString());
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo->setStatusTip(QStringLiteral("Take back the last change of the table"));
    QAction* redo = menu->addAction(QString());
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redo->setStatusTip(QStringLiteral("Make the change taken back again"));
    QObject::connect(undo, &QAction::triggered, menu, [&table] { table.undo(); });
    QObject::connect(redo, &QAction::triggered, menu, [&table] { table.redo(); });

    const QUndoStack& history = table.history();
    const auto follow = [undo, redo, &history] {
        undo->setText(itemText("&Undo", history.undoText()));
        undo->setEnabled(history.canUndo());
        redo->setText(itemText("&Redo", history.redoText()));
        redo->setEnabled(history.canRedo());
    };
    follow();
    // Every push, merge, undo, redo and clear moves or restates the index.
    QObject::connect(&history, &QUndoStack::indexChanged, menu, follow);
    return {menu, undo, redo};
}

}  // namespace ws
