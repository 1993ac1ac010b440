#include "table/TableFiles.h"

#include <QFileInfo>
#include <vector>

#include "table/FieldSplitter.h"
#include "table/TextFileLines.h"

namespace ws {

FileOutcome LoadStringGrid(LevelTable& table, const QString& fileName) {
    const TextLines file = ReadTextLines(fileName);
    if (!file.outcome.ok()) return file.outcome;
    if (file.lines.isEmpty()) {
        return FileOutcome::failure(QStringLiteral("The file \"%1\" holds no line; the table was not changed.")
                                        .arg(DisplayName(fileName)));
    }

    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(file.lines.size()));
    for (const QString& line : file.lines) {
        QStringList cells = SplitFields(line);
        if (cells.size() > kTableColumns) cells.resize(kTableColumns);
        rows.push_back(cells);
    }
    QStringList& header = rows.front();
    for (int c = static_cast<int>(header.size()); c < kTableColumns; ++c) header.append(table.cell(c, 0));

    // The rows and the file they came from are one step: undo names the earlier file again.
    const TableStep step(table, QStringLiteral("Open Table %1").arg(QFileInfo(fileName).fileName()));
    table.replaceRows(rows);
    table.setFileName(fileName);
    table.state().RescalePending = true;
    table.setCurrentRow(1);
    table.setCurrentColumn(ColLevel);
    return FileOutcome::success();
}

FileOutcome SaveStringGrid(const LevelTable& table, const QString& fileName) {
    const QString quote = QStringLiteral("\"");
    const QString doubledQuote = QStringLiteral("\"\"");
    QStringList lines;
    lines.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        QString line;
        for (int c = 0; c < kTableColumns; ++c) {
            QString text = table.cell(c, r);
            line += quote + text.replace(quote, doubledQuote) + quote + QLatin1Char(',');
        }
        lines.append(line);
    }
    return WriteTextLines(fileName, lines);
}

}  // namespace ws
