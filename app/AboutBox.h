// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The About dialog: created once at start-up, then only shown (not modal) and hidden.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ws {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    QLabel* versionLabel() const { return version_; }
    QLabel* descriptionText() const { return description_; }
    QPlainTextEdit* adviceText() const { return advice_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* version_;
    QLabel* description_;
    QPlainTextEdit* advice_;
    QPushButton* ok_;
};

}  // namespace ws
