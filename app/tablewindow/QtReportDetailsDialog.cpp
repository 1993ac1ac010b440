// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tablewindow/QtReportDetailsDialog.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>

namespace ws {
namespace {

// Shows the report details as a modal form of line edits and gives back what was typed. The table
// kRows drives both directions: each entry ties a label to a pointer to a ReportDetails member,
// the constructor fills field i from entry i, and details() stores the text through the same
// pointer. edit() works on a copy, so the caller's details stay as they were until it stores the
// result itself.
struct Row {
    const char* label;
    const char* objectName;  // for tests to find the field
    QString ReportDetails::*member;
};
// The count must equal the size of fields_, which is indexed along with it. The date stays last,
// because the constructor gives fields_.back() the date placeholder.
const std::array<Row, 7> kRows = {{
    {"Organ &make:", "make", &ReportDetails::make},
    {"M&odel:", "model", &ReportDetails::model},
    {"&Serial number:", "serial", &ReportDetails::serial},
    {"O&wner:", "owner", &ReportDetails::owner},
    {"&Place:", "place", &ReportDetails::place},
    {"&Technician:", "technician", &ReportDetails::technician},
    {"&Date of measurement:", "date", &ReportDetails::date},
}};

}  // namespace

QtReportDetailsDialog::QtReportDetailsDialog(const ReportDetails& details, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Report Details"));
    auto* form = new QFormLayout(this);
    for (size_t i = 0; i < kRows.size(); ++i) {
        fields_[i] = new QLineEdit(details.*kRows[i].member, this);
        fields_[i]->setObjectName(QLatin1String(kRows[i].objectName));
        fields_[i]->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
        // A text label becomes the field's buddy, so Alt and the marked letter move the focus
        // there.
        form->addRow(QString::fromLatin1(kRows[i].label), fields_[i]);
    }
    // A measurement is mostly described on its day.
    fields_.back()->setPlaceholderText(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ReportDetails QtReportDetailsDialog::details() const {
    ReportDetails details;
    // A placeholder is not part of text(): a date left blank comes back empty, not as today.
    for (size_t i = 0; i < kRows.size(); ++i) details.*kRows[i].member = fields_[i]->text().trimmed();
    return details;
}

std::optional<ReportDetails> QtReportDetailsDialog::edit(QWidget* parent, const ReportDetails& details) {
    QtReportDetailsDialog dialog(details, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.details();
}

}  // namespace ws
