// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dialogs/QtDialogFocus.h"

#include <QApplication>

namespace ws {

// The constructor notes the window, then its focus widget; the destructor restores both, and the
// QPointers turn null if either is deleted in between.
DialogFocusReturn::DialogFocusReturn(QWidget* from)
    : window_(from != nullptr && from->isVisible() ? from->window() : QApplication::activeWindow()),
      focus_(window_ ? window_->focusWidget() : nullptr) {}

DialogFocusReturn::~DialogFocusReturn() {
    if (!window_ || !window_->isVisible()) return;
    window_->activateWindow();
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
}

}  // namespace ws
