#include "app/MessageBoxNotifier.h"

#include <QMessageBox>

namespace ws {

void MessageBoxNotifier::showWarning(const QString& text) {
    QMessageBox::warning(owner_.data(), QStringLiteral("Warning"), text);
}

void MessageBoxNotifier::showError(const QString& text) { QMessageBox::critical(nullptr, QString(), text); }

}  // namespace ws
