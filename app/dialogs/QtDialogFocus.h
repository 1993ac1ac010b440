// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives the keyboard back to the window a modal dialog came from once the dialog is closed, by
// any key or button. A window manager otherwise picks a window of its own liking (often the
// program's main window), so the next typed value and shortcut would land in another window.
#include <QPointer>
#include <QWidget>

namespace ws {

// Lives for the time the dialog is open: made before it opens, ended after it closed.
class DialogFocusReturn {
public:
    // from: a widget of the window the dialog belongs to; null for the window active now.
    explicit DialogFocusReturn(QWidget* from = nullptr);
    ~DialogFocusReturn();
    DialogFocusReturn(const DialogFocusReturn&) = delete;
    DialogFocusReturn& operator=(const DialogFocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;  // the widget that had the keyboard in that window
};

}  // namespace ws
