// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The table's questions as modal message boxes, standing over their parent window while it is
// visible, else over the active window.
#include <QPointer>
#include <QWidget>

#include "table/OpenAnywayQuestion.h"
#include "table/RestoreQuestion.h"

namespace ws {

// Open / Cancel; Cancel is the default, and Escape and the close box answer it.
class QtOpenAnywayQuestion : public OpenAnywayQuestion {
public:
    explicit QtOpenAnywayQuestion(QWidget* parent) : parent_(parent) {}
    bool openAnyway(const QString& text) override;

private:
    QPointer<QWidget> parent_;
};

// Restore / Discard; Restore is the default, and Escape and the close box answer it too: only a
// deliberate Discard throws the work away.
class QtRestoreQuestion : public RestoreQuestion {
public:
    explicit QtRestoreQuestion(QWidget* parent) : parent_(parent) {}
    Answer ask(const QString& text) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace ws
