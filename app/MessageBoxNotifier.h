// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QWidget>

#include "common/Notifier.h"

namespace ws {

// Failures shown as modal message boxes. Warnings belong to the owner window; errors have no
// owner and an empty title. None is shown once SIGTERM or SIGINT has arrived.
class MessageBoxNotifier final : public Notifier {
public:
    explicit MessageBoxNotifier(QWidget* owner) : owner_(owner) {}
    void showWarning(const QString& text) override;
    void showError(const QString& text) override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace ws
