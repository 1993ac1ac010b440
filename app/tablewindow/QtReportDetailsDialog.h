// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Report Details" dialog: edits what the generator report's header tells of the organ and
// the measurement.
#include <QDialog>
#include <QLineEdit>
#include <array>
#include <optional>

#include "table/ReportDetails.h"

namespace ws {

class QtReportDetailsDialog : public QDialog {
public:
    explicit QtReportDetailsDialog(const ReportDetails& details, QWidget* parent = nullptr);

    // The details as the fields hold them, each trimmed.
    ReportDetails details() const;

    // Shows the dialog modally: the details edited after OK, nothing after Cancel.
    static std::optional<ReportDetails> edit(QWidget* parent, const ReportDetails& details);

private:
    std::array<QLineEdit*, 7> fields_{};
};

}  // namespace ws
