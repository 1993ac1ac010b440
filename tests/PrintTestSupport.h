#pragma once
// Helpers for tests of printouts: a notifier that records, and the page count of a PDF file.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "common/Notifier.h"

namespace ws {

class RecordingNotifier final : public Notifier {
public:
    void showWarning(const QString& text) override { warnings << text; }
    void showError(const QString& text) override { errors << text; }
    QStringList warnings;
    QStringList errors;
};

// Pages of a PDF as written by Qt (page objects in plain text, no object streams); -1 when the
// file cannot be read.
inline int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    for (auto it = pageObject.globalMatch(text); it.hasNext(); it.next()) ++pages;
    return pages;
}

}  // namespace ws
