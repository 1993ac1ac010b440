// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the messages a benchmarked window would show, so that a run that met one can say so.
#include <QStringList>

#include "common/Notifier.h"

namespace ws {

class CollectingNotifier final : public Notifier {
public:
    void showWarning(const QString& text) override { messages << text; }
    void showError(const QString& text) override { messages << text; }
    QStringList messages;
};

}  // namespace ws
