#include "OutputFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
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
    // disk, so that moving it into place cannot run out of space. The folders go at return.
    std::vector<std::unique_ptr<QTemporaryDir>> stages;
    std::vector<QString> staged;
    for (const OutputFile& file : files) {
        const QFileInfo destination(file.path);
        auto stage = std::make_unique<QTemporaryDir>(destination.absoluteDir().filePath(QStringLiteral(".wheelsight-measure-XXXXXX")));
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
    QStringList written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::error_code error;
        std::filesystem::rename(NativePath(staged[i]), NativePath(files[i].path), error);
        if (error) {
            const QString reason = QStringLiteral("Cannot write %1: %2.").arg(DisplayName(files[i].path), QString::fromStdString(error.message()));
            return written.isEmpty() ? reason + QStringLiteral(" Nothing was written.")
                                     : reason + QStringLiteral(" Written: %1.").arg(written.join(QStringLiteral(", ")));
        }
        written.append(DisplayName(files[i].path));
    }
    return {};
}

}  // namespace ws
