// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/TableRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStandardPaths>

#include <cmath>

#include "common/FolderPath.h"
#include "common/NumberFormat.h"
#include "common/WholeFileWriter.h"
#include "measurement/RunRecordJson.h"
#include "table/TextFileLines.h"

namespace ws {
namespace {

// The keys, as RecoveryText writes them.
const QString kFormat = QStringLiteral("format");
const QString kFormatName = QStringLiteral("Wheelsight unsaved table 1");
const QString kFileName = QStringLiteral("fileName");
const QString kLastChange = QStringLiteral("lastChange");
const QString kRows = QStringLiteral("rows");
const QString kRun = QStringLiteral("run");
const QString kRecShift = QStringLiteral("recShift");
const QString kDetails = QStringLiteral("details");

constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A recovery file holds at most a table file's lines and an hour's valid ticks of every
// tonewheel; anything larger is no recovery file.
constexpr qint64 kMostRecoveryBytes = 64 * 1024 * 1024;

// text as a JSON string. Cells hold no line breaks, but a file name may hold anything.
void appendJsonString(QByteArray& out, const QString& text) {
    out += '"';
    for (const char c : text.toUtf8()) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

QByteArray RecoveryText(const LevelTable& table, const RunRecord& run, const QDateTime& lastChange) {
    // Written by hand: the table's 1358 texts through QJsonDocument cost a millisecond a write.
    QByteArray out;
    out.reserve(64 * 1024);
    out += "{\"format\":";
    appendJsonString(out, kFormatName);
    out += ",\"fileName\":";
    appendJsonString(out, table.fileName());
    out += ",\"lastChange\":";
    appendJsonString(out, lastChange.toString(Qt::ISODateWithMs));
    out += ",\"details\":";
    out += QJsonDocument(ReportDetailsToJson(table.reportDetails())).toJson(QJsonDocument::Compact);
    out += ",\"recShift\":";
    out += QByteArray::number(table.recShift(), 'g', 17);
    out += ",\"rows\":[";
    for (int r = 0; r < table.rowCount(); ++r) {
        out += r == 0 ? "[" : ",[";
        for (int c = 0; c < kTableColumns; ++c) {
            if (c > 0) out += ',';
            appendJsonString(out, table.cell(c, r));
        }
        out += ']';
    }
    out += "],\"run\":";
    out += QJsonDocument(RunRecordToJson(run)).toJson(QJsonDocument::Compact);
    out += '}';
    return out;
}

std::optional<RecoveredTable> ReadRecoveryText(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonObject file = QJsonDocument::fromJson(bytes, &error).object();
    if (error.error != QJsonParseError::NoError || file.value(kFormat).toString() != kFormatName) return std::nullopt;
    RecoveredTable recovered;
    recovered.lastChange = QDateTime::fromString(file.value(kLastChange).toString(), Qt::ISODateWithMs);
    const QJsonArray rows = file.value(kRows).toArray();
    if (!file.value(kFileName).isString() || !recovered.lastChange.isValid() || rows.isEmpty() ||
        rows.size() > kMostTextFileLines)
        return std::nullopt;
    recovered.fileName = file.value(kFileName).toString();
    // Files of earlier versions hold none: their Scaled texts were written with 0.
    const double recShift = file.value(kRecShift).toDouble(0.0);
    if (!std::isfinite(recShift) || std::abs(recShift) > 50.0) return std::nullopt;
    recovered.recShift = recShift;
    // Files of earlier versions hold no details.
    std::optional<ReportDetails> details = ReportDetailsFromJson(file.value(kDetails).toObject());
    if (!details || (file.contains(kDetails) && !file.value(kDetails).isObject())) return std::nullopt;
    recovered.details = *details;
    for (const QJsonValue& value : rows) {
        const QJsonArray texts = value.toArray();
        if (!value.isArray() || texts.size() != kTableColumns) return std::nullopt;
        QStringList row;
        for (const QJsonValue& text : texts) {
            if (!text.isString()) return std::nullopt;
            row.append(text.toString());
        }
        recovered.rows.push_back(row);
    }
    std::optional<RunRecord> run = RunRecordFromJson(file.value(kRun).toObject());
    if (!run) return std::nullopt;
    recovered.run = std::move(*run);
    return recovered;
}

int RecoveredTable::measuredLevels() const {
    int count = 0;
    for (int t = 1; t <= kMeasuredTonewheels && t < static_cast<int>(rows.size()); ++t)
        if (rows[static_cast<size_t>(t)].size() > ColLevel && TextToNumber(rows[static_cast<size_t>(t)][ColLevel]) > 0.0) ++count;
    return count;
}

QString RestoreQuestionText(const RecoveredTable& table) {
    const QString file = table.fileName.isEmpty() ? QStringLiteral("an untitled table")
                                                  : QStringLiteral("\"%1\"").arg(DisplayName(table.fileName));
    return QStringLiteral("Wheelsight was not closed normally. Restore the unsaved changes of %1 (%2 tonewheels "
                          "measured, last change %3)?")
        .arg(file)
        .arg(table.measuredLevels())
        .arg(QLocale().toString(table.lastChange.toLocalTime(), QLocale::ShortFormat));
}

QString RecoveryFolder() {
    // What AppLocalDataLocation gives for the organisation and program names of the settings,
    // also in a process (a test) that carries other names.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Lindqvark/Wheelsight"));
}

TableRecovery::TableRecovery(LevelTable& table, RunRecord& run, const QString& folder, QObject* parent)
    : QObject(parent),
      table_(table),
      run_(run),
      filePath_(QDir(folder).filePath(QStringLiteral("unsaved-table.json"))),
      lock_(QDir(folder).filePath(QStringLiteral("unsaved-table.lock"))) {
    MakeFolderPath(folder, kPrivateFolder);
    QFile::setPermissions(folder, kPrivateFolder);
    // A lock left by a program that no longer runs is taken over at once.
    if (!lock_.tryLock(0)) return;
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("unsaved-table.lock")), kUserOnly);
    timer_.setSingleShot(true);
    timer_.setInterval(kWriteIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &TableRecovery::write);
    connect(&table_, &LevelTable::modifiedChanged, this, &TableRecovery::tableChanged);
    connect(&table_, &LevelTable::dataChanged, this, &TableRecovery::tableChanged);
    connect(&table_, &LevelTable::modelReset, this, &TableRecovery::tableChanged);
    connect(&table_, &LevelTable::fileNameChanged, this, &TableRecovery::tableChanged);
    // Every step, a tick's merged into the one before included: a steady tone's tick may write the
    // Level text it found and change only the run.
    connect(&table_.history(), &QUndoStack::indexChanged, this, &TableRecovery::tableChanged);
}

TableRecovery::~TableRecovery() = default;

TableRecovery::LeftBehind TableRecovery::leftBehind() {
    LeftBehind found;
    if (!holdsLock() || !QFileInfo::exists(filePath_)) return found;
    QFile file(filePath_);
    if (file.size() <= kMostRecoveryBytes && file.open(QIODevice::ReadOnly)) found.table = ReadRecoveryText(file.readAll());
    file.close();
    if (found.table) return found;
    // Kept for whoever wants to look into it, out of the way of the next start.
    const QString aside = filePath_ + QStringLiteral(".unreadable");
    QFile::remove(aside);
    if (QFile::rename(filePath_, aside)) {
        found.warning = QStringLiteral("The unsaved table of an earlier run could not be read. It was kept as \"%1\".")
                            .arg(DisplayName(aside));
    } else {
        QFile::remove(filePath_);
        found.warning = QStringLiteral("The unsaved table of an earlier run could not be read and was removed.");
    }
    return found;
}

void TableRecovery::restore(RecoveredTable recovered) {
    // Rec Shift first: moving it rescales, and the Scaled texts restored are those on screen.
    table_.setRecShift(recovered.recShift);
    table_.replaceRows(recovered.rows);
    TableProperties properties = table_.properties();
    properties.fileName = recovered.fileName;
    properties.details = recovered.details;
    table_.setProperties(properties);
    run_ = std::move(recovered.run);
    table_.history().clear();
    table_.setModified(true);
    // The Scaled texts were those on screen, written with the Rec Shift restored with them.
    table_.state().RescalePending = false;
    table_.state().GraphRedrawPending = true;
    lastChange_ = recovered.lastChange;
    sinceLastChange_.invalidate();
    write();
}

void TableRecovery::tableChanged() {
    if (table_.isModified()) {
        sinceLastChange_.start();
        // Changes that come while a write waits join it: at most one write per interval.
        if (!timer_.isActive()) timer_.start();
    } else {
        removeFile();
    }
}

void TableRecovery::runChanged() {
    if (table_.isModified() && !timer_.isActive()) timer_.start();
}

void TableRecovery::writeNow() {
    if (holdsLock() && table_.isModified()) write();
}

void TableRecovery::removeFile() {
    timer_.stop();
    if (!fileWritten_) return;
    QFile::remove(filePath_);
    fileWritten_ = false;
}

void TableRecovery::discardLeftBehind() {
    if (holdsLock() && !fileWritten_) QFile::remove(filePath_);
}

void TableRecovery::write() {
    timer_.stop();
    if (sinceLastChange_.isValid()) {
        lastChange_ = QDateTime::currentDateTime().addMSecs(-sinceLastChange_.elapsed());
        sinceLastChange_.invalidate();
    } else if (!lastChange_.isValid()) {
        lastChange_ = QDateTime::currentDateTime();
    }
    // The new file's mode is set before its content is written; the folder keeps others out
    // meanwhile.
    const QString reason = WriteWholeFile(filePath_, RecoveryText(table_, run_, lastChange_), kUserOnly);
    if (reason.isEmpty()) {
        fileWritten_ = true;
        if (failing_) {
            failing_ = false;
            emit workingChanged(true);
        }
        emit written();
        return;
    }
    // Told once each time writing turns from working to failing, not at every write of a full disk.
    if (failing_) return;
    failing_ = true;
    emit workingChanged(false);
    emit writeFailed(QStringLiteral("The unsaved table cannot be kept in \"%1\": %2. A crash would lose it; save it.")
                         .arg(DisplayName(filePath_), reason));
}

}  // namespace ws
