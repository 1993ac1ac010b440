// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/DeferredNotifier.h"

namespace ws {

void DeferredNotifier::showWarning(const QString& text) {
    if (held_)
        waiting_.push_back({false, text});
    else
        show({false, text});
}

void DeferredNotifier::showError(const QString& text) {
    if (held_)
        waiting_.push_back({true, text});
    else
        show({true, text});
}

void DeferredNotifier::release() {
    held_ = false;
    // A box shown here may run a tick that holds and releases again: take the list first.
    std::vector<Message> messages = std::move(waiting_);
    waiting_.clear();
    for (const Message& message : messages) show(message);
}

void DeferredNotifier::show(const Message& message) {
    if (beforeBox) beforeBox();
    if (message.error)
        shown_.showError(message.text);
    else
        shown_.showWarning(message.text);
}

}  // namespace ws
