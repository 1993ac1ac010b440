// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shows in the status bar the hint of the control under the mouse pointer. A control without a
// hint of its own shows that of its nearest enclosing control that has one (so a label shows its
// panel's hint), and nothing if none has. Menu items carry their hints as status tips, which the
// main window shows on its own.
#include <QObject>
#include <QPointer>
#include <QString>

class QStatusBar;
class QWidget;

namespace ws {

class StatusHints : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the application; the bar belongs to the main window.
    explicit StatusHints(QStatusBar* bar, QObject* parent = nullptr);
    ~StatusHints() override;

    static void setHint(QWidget* widget, const QString& hint);
    // The widget's own hint or its nearest enclosing widget's; empty for none (and for null).
    static QString hintFor(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QStatusBar> bar_;
};

}  // namespace ws
