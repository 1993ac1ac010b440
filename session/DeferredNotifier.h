// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Passes warnings on to the notifier that shows them, but never while a tick runs: a modal box
// opened inside the tick would run further ticks in its own loop. What a tick raised is shown
// once it has returned. Before any box opens, beforeBox runs (the session ends a graph stroke,
// whose button release the box would swallow). User-interface thread only.
#include <QString>
#include <vector>
#include <functional>

#include "common/Notifier.h"

namespace ws {

class DeferredNotifier final : public Notifier {
public:
    explicit DeferredNotifier(Notifier& shown) : shown_(shown) {}

    void showWarning(const QString& text) override;
    void showError(const QString& text) override;

    // Between hold() and release() messages wait; release() shows them in order.
    void hold() { held_ = true; }
    void release();

    std::function<void()> beforeBox;

private:
    struct Message {
        bool error;
        QString text;
    };
    void show(const Message& message);

    Notifier& shown_;
    bool held_ = false;
    std::vector<Message> waiting_;
};

}  // namespace ws
