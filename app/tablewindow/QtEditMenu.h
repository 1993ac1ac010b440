// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Edit menu of both windows: Undo and Redo of the table's one history.
class QAction;
class QMenu;
class QMenuBar;

namespace ws {

class LevelTable;

struct EditMenu {
    QMenu* menu;
    QAction* Undo1;
    QAction* Redo1;
};

// Adds "Edit" to bar with "Undo <step>" (Ctrl+Z) and "Redo <step>" (Ctrl+Shift+Z and Ctrl+Y),
// named after the step they take back or make again and greyed while there is none. Like every
// item of the bar their keys act in the bar's window alone; an open cell editor keeps them for
// its own text. The table is owned by the main window and outlives the menu.
EditMenu AddEditMenu(QMenuBar& bar, LevelTable& table);

}  // namespace ws
