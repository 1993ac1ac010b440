// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the generator report's header tells of the organ and the measurement, kept with the table
// in a file beside it: the table file's own format stays as it is.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "table/FileOutcome.h"

namespace ws {

struct ReportDetails {
    QString make;         // organ make, "Hammond"
    QString model;        // "B3"
    QString serial;
    QString owner;
    QString place;        // where the organ was measured
    QString technician;
    QString date;         // date of measurement, as the user writes it
    bool isEmpty() const;
    friend bool operator==(const ReportDetails&, const ReportDetails&) = default;
};

// The header lines a report prints, each "Label: value", the empty ones left out; nothing when
// every field is empty.
QStringList ReportDetailsLines(const ReportDetails& details);

// The details as a JSON object of texts ("make", "model", "serial", "owner", "place",
// "technician", "date"): the details file's content, and what the recovery file keeps of them.
QJsonObject ReportDetailsToJson(const ReportDetails& details);
// The details of such an object; nothing when a field is there but not a text. Fields it lacks
// read empty. problem, when given, is told which field.
std::optional<ReportDetails> ReportDetailsFromJson(const QJsonObject& object, QString* problem = nullptr);

// The details file of the table file tablePath: beside it, named after it, "organ.vra" ->
// "organ.details".
QString ReportDetailsPath(const QString& tablePath);

// Reads a details file (JSON: an object of texts). A file that is not one (unreadable, over
// 64 KiB, not JSON, a field that is not a text) is refused with a warning that names it, and
// details is left as it was. Fields the file lacks read empty.
FileOutcome ReadReportDetails(const QString& path, ReportDetails& details);

// Writes details through a save file: a failure leaves an earlier file as it was.
FileOutcome WriteReportDetails(const QString& path, const ReportDetails& details);

}  // namespace ws
