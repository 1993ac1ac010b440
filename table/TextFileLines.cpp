#include "table/TextFileLines.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace ws {
namespace {

QString decodeWithoutMark(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
#ifdef Q_OS_WIN
    return QStringDecoder(QStringConverter::System).decode(bytes);
#else
    return QString::fromLatin1(bytes);
#endif
}

}  // namespace

QString DecodeText(const QByteArray& bytes) {
    if (const auto marked = QStringConverter::encodingForData(bytes)) {
        // Any byte-order mark (UTF-8, UTF-16 LE/BE, UTF-32); the decoder drops the mark itself.
        return QStringDecoder(*marked).decode(bytes);
    }
    return decodeWithoutMark(bytes);
}

QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.append(text.mid(start).toString());
    return lines;
}

TextLines ReadTextLines(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {{}, FileOutcome::failure(QStringLiteral("Cannot read the file \"%1\": %2.")
                                             .arg(DisplayName(fileName), file.errorString()))};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {{}, FileOutcome::failure(QStringLiteral("Cannot read the file \"%1\": %2.")
                                             .arg(DisplayName(fileName), file.errorString()))};
    }
    return {SplitLines(DecodeText(bytes)), FileOutcome::success()};
}

FileOutcome WriteTextLines(const QString& fileName, const QStringList& lines) {
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }
    QSaveFile file(fileName);
    // commit() does not notice a write that fails while it empties the buffer, so flush first;
    // an uncommitted file is discarded and the old one stays.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    if (!written || !file.commit()) {
        return FileOutcome::failure(QStringLiteral("Cannot write the file \"%1\": %2. Nothing was saved.")
                                        .arg(DisplayName(fileName), file.errorString()));
    }
    return FileOutcome::success();
}

QString DisplayName(const QString& fileName) { return QDir::toNativeSeparators(fileName); }

}  // namespace ws
