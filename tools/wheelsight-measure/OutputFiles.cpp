// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "table/TextFileLines.h"

namespace ws {

namespace {

// The file's place with links and "." and ".." resolved: the folder's when the file does not
// exist yet.
QString Location(const QString& path) {
    const QFileInfo info(path);
    if (const QString canonical = info.canonicalFilePath(); !canonical.isEmpty()) return canonical;
    if (const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath(); !folder.isEmpty())
        return QDir(folder).filePath(info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

std::filesystem::path NativePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// A pipe, terminal or device: a rename would put a plain file in its place, so such an output is
// written into where it is.
bool WrittenInPlace(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Staging folders are named after the run's process, so a later run can tell the folders of a
// run that was killed from those of one still writing.
const QString kStagePrefix = QStringLiteral(".wheelsight-measure-");

void RemoveStagesOfEndedRuns(const QString& folder) {
    const QStringList stages = QDir(folder).entryList({kStagePrefix + QStringLiteral("*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& stage : stages) {
        bool ok = false;
        const qint64 pid = stage.mid(kStagePrefix.size()).section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) QDir(QDir(folder).filePath(stage)).removeRecursively();
    }
}

// Copies the staged content into an output that is written in place.
QString CopyInto(const QString& staged, const QString& destination) {
    QFile from(staged);
    QFile to(destination);
    if (!from.open(QIODevice::ReadOnly)) return from.errorString();
    if (!to.open(QIODevice::WriteOnly)) return to.errorString();
    if (to.write(from.readAll()) != from.size() || !to.flush()) return to.errorString();
    return {};
}

}  // namespace

bool SameFile(const QString& a, const QString& b) {
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kFileNameCase = Qt::CaseSensitive;
#endif
    return Location(a).compare(Location(b), kFileNameCase) == 0;
}

QString CannotWrite(const QString& path) {
    if (WrittenInPlace(path)) {
        // Opening a pipe would wait for its reader.
        if (QFileInfo(path).isWritable()) return {};
        return QStringLiteral("Cannot write %1: %2").arg(DisplayName(path), QString::fromLocal8Bit(std::strerror(EACCES)));
    }
    // A save is begun and abandoned.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.cancelWriting();
        return {};
    }
    return QStringLiteral("Cannot write %1: %2").arg(DisplayName(path), file.errorString());
}

QString WriteAllOrNone(const std::vector<OutputFile>& files) {
    // Each file is staged under its own name in a folder beside its destination, on the same
    // disk, so that moving it into place cannot run out of space; one written in place is staged
    // in the temporary folder. The folders go at return.
    const QString pidPart = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    std::vector<std::unique_ptr<QTemporaryDir>> stages;
    std::vector<QString> staged;
    for (const OutputFile& file : files) {
        const QFileInfo destination(file.path);
        const QString folder = WrittenInPlace(file.path) ? QDir::tempPath() : destination.absolutePath();
        RemoveStagesOfEndedRuns(folder);
        auto stage = std::make_unique<QTemporaryDir>(QDir(folder).filePath(kStagePrefix + pidPart + QStringLiteral("XXXXXX")));
        if (!stage->isValid())
            return QStringLiteral("Cannot write %1: %2. Nothing was written.").arg(DisplayName(file.path), stage->errorString());
        const QString path = stage->filePath(destination.fileName());
        // The writer's message names the staged file; the user knows it by its destination.
        if (const FileOutcome outcome = file.write(path); !outcome.ok())
            return QString(outcome.warning).replace(DisplayName(path), DisplayName(file.path));
        if (destination.exists()) QFile::setPermissions(path, destination.permissions());
        staged.push_back(path);
        stages.push_back(std::move(stage));
    }
    // Those written in place go first: when one fails, no file has been replaced yet.
    std::vector<std::size_t> order;
    for (const bool inPlace : {true, false})
        for (std::size_t i = 0; i < files.size(); ++i)
            if (WrittenInPlace(files[i].path) == inPlace) order.push_back(i);
    QStringList written;
    for (const std::size_t i : order) {
        QString problem;
        if (WrittenInPlace(files[i].path)) {
            problem = CopyInto(staged[i], files[i].path);
        } else {
            std::error_code error;
            std::filesystem::rename(NativePath(staged[i]), NativePath(files[i].path), error);
            if (error) problem = QString::fromStdString(error.message());
        }
        if (!problem.isEmpty()) {
            const QString reason = QStringLiteral("Cannot write %1: %2.").arg(DisplayName(files[i].path), problem);
            return written.isEmpty() ? reason + QStringLiteral(" Nothing was written.")
                                     : reason + QStringLiteral(" Written: %1.").arg(written.join(QStringLiteral(", ")));
        }
        written.append(DisplayName(files[i].path));
    }
    return {};
}

}  // namespace ws
