// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program started from the desktop's menu has no terminal. When the window system cannot be
// reached (no display, a platform plugin or one of its libraries missing), Qt ends the program
// with a fatal message before any window exists; this shows that message to the user all the
// same, in a message box of a desktop helper program.
#include <QString>
#include <QStringList>

namespace ws {

// Installs a Qt message handler: messages still reach standard error as before; the last few
// warnings are kept, and a fatal message is shown together with them (showStartFailure), after
// which the program ends with exit code 1. Call first thing in main.
void catchStartFailures();

// "Wheelsight cannot start." and the messages that tell why, one a line.
QString startFailureText(const QStringList& messages);

// Shows text with the first helper program that can show it: a message box by zenity, kdialog or
// xmessage, else a desktop notification by notify-send. Waits until the user closes the box.
// False when none could (no helper installed, no display and no notification service).
bool showStartFailure(const QString& text);

}  // namespace ws
