// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QPointer>
#include <QWidget>

#include "table/FileChooser.h"

namespace ws {

// File dialogs on screen, modal over their parent window.
class QtFileChooser : public FileChooser {
public:
    explicit QtFileChooser(QWidget* parent) : parent_(parent) {}
    QString chooseFile(const FileDialogSetup& setup) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace ws
