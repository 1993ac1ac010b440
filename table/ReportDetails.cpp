// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/ReportDetails.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

#include "common/WholeFileWriter.h"
#include "table/TextFileLines.h"

namespace ws {
namespace {

// Far more than seven lines of text need: anything larger is not a details file.
constexpr qint64 kLargestFile = 64 * 1024;

// One row ties a field's JSON key and printed label to its member, so reading, writing, printing
// and the empty test all walk the same list.
struct Field {
    const char* key;    // in the file
    const char* label;  // in the report's header
    QString ReportDetails::*member;
};
// The order here is the order of the report's header lines. A new field needs a row here and the
// array's size raised; changing a key makes existing files read that field as empty.
const std::array<Field, 7> kFields = {{
    {"make", "Organ", &ReportDetails::make},
    {"model", "Model", &ReportDetails::model},
    {"serial", "Serial", &ReportDetails::serial},
    {"owner", "Owner", &ReportDetails::owner},
    {"place", "Place", &ReportDetails::place},
    {"technician", "Technician", &ReportDetails::technician},
    {"date", "Date of measurement", &ReportDetails::date},
}};

FileOutcome NotDetails(const QString& path, const QString& reason) {
    return FileOutcome::failure(QStringLiteral("The report details %1 could not be read: %2").arg(DisplayName(path), reason));
}

}  // namespace

// A field of blanks counts as empty, in step with ReportDetailsLines, which prints no line for it.
bool ReportDetails::isEmpty() const {
    for (const Field& field : kFields)
        if (!(this->*field.member).trimmed().isEmpty()) return false;
    return true;
}

QStringList ReportDetailsLines(const ReportDetails& details) {
    QStringList lines;
    for (const Field& field : kFields) {
        // simplified() also turns line breaks inside a value into single spaces, so a field cannot
        // spread over several header lines.
        const QString value = (details.*field.member).simplified();
        if (!value.isEmpty()) lines << QStringLiteral("%1: %2").arg(QLatin1String(field.label), value);
    }
    return lines;
}

QString ReportDetailsPath(const QString& tablePath) {
    const QFileInfo table(tablePath);
    // Only the last suffix is replaced: "organ.old.vra" gives "organ.old.details".
    return table.dir().filePath(table.completeBaseName() + QStringLiteral(".details"));
}

QJsonObject ReportDetailsToJson(const ReportDetails& details) {
    QJsonObject object;
    // Empty fields are written as empty texts, so the object holds every key of the list.
    for (const Field& field : kFields) object.insert(QLatin1String(field.key), details.*field.member);
    return object;
}

std::optional<ReportDetails> ReportDetailsFromJson(const QJsonObject& object, QString* problem) {
    ReportDetails read;
    for (const Field& field : kFields) {
        const QJsonValue value = object.value(QLatin1String(field.key));
        // Undefined means the key is absent. A JSON null is present and not a string, so it is
        // refused below. Keys outside the list are not looked at.
        if (value.isUndefined()) continue;
        if (!value.isString()) {
            if (problem) *problem = QStringLiteral("its \"%1\" is not a text.").arg(QLatin1String(field.key));
            return std::nullopt;
        }
        read.*field.member = value.toString();
    }
    return read;
}

FileOutcome ReadReportDetails(const QString& path, ReportDetails& details) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return NotDetails(path, file.errorString());
    // The size is checked before readAll, so an oversized file is turned away without being loaded
    // into memory.
    if (file.size() > kLargestFile) return NotDetails(path, QStringLiteral("it is larger than 64 KiB."));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON whose top level is an array is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return NotDetails(path, QStringLiteral("it is not a details file."));
    QString problem;
    const std::optional<ReportDetails> read = ReportDetailsFromJson(document.object(), &problem);
    if (!read) return NotDetails(path, problem);
    // The caller's details are assigned only here, after every check, so a refusal halfway cannot
    // leave a mix of old and new fields.
    details = *read;
    return FileOutcome::success();
}

FileOutcome WriteReportDetails(const QString& path, const ReportDetails& details) {
    // WriteWholeFile hands back the reason for a failure; an empty text means the file was
    // written.
    const QString reason = WriteWholeFile(path, QJsonDocument(ReportDetailsToJson(details)).toJson(QJsonDocument::Indented));
    if (reason.isEmpty()) return FileOutcome::success();
    return FileOutcome::failure(QStringLiteral("The report details could not be written to %1: %2").arg(DisplayName(path), reason));
}

}  // namespace ws
