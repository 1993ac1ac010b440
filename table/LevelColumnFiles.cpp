// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/LevelColumnFiles.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "common/NumberFormat.h"
#include "table/FieldSplitter.h"
#include "table/TextFileLines.h"

namespace ws {
namespace {

QString commasToPoints(QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')); }

// The line numbers named in the notice about passed-over lines; the count tells the rest.
constexpr qsizetype kNamedPassedOverLines = 5;

// A first line without a digit is the column's header (as the export writes it), passed over
// as expected.
bool isHeader(qsizetype index, const QString& line) {
    return index == 0 && std::none_of(line.begin(), line.end(), [](QChar c) { return c.isDigit(); });
}

QString passedOverNotice(const QString& fileName, const QList<qsizetype>& lineNumbers) {
    QStringList named;
    for (qsizetype i = 0; i < lineNumbers.size() && i < kNamedPassedOverLines; ++i)
        named.append(QString::number(lineNumbers[i]));
    if (lineNumbers.size() > kNamedPassedOverLines) named.append(QStringLiteral("..."));
    return QStringLiteral("Lines passed over in \"%1\" because they hold no number of zero or more: %2 (line numbers "
                          "%3). Each value after such a line moved up one row.")
        .arg(DisplayName(fileName), QString::number(lineNumbers.size()), named.join(QStringLiteral(", ")));
}

// Each import is one step of the table's history, named after its menu command.
QString generatorImportName(int field) {
    static const char* const capSets[] = {"1955", "1961", "1972", "Recapped"};
    const int capSet = field - kFirstCapSetField;
    return capSet >= 0 && capSet < static_cast<int>(std::size(capSets))
               ? QStringLiteral("Import %1 Generator CapSet").arg(QLatin1String(capSets[capSet]))
               : QStringLiteral("Import Generator Levels");
}

QString columnImportName(int column) {
    return column == ColRef ? QStringLiteral("Import Reference Column") : QStringLiteral("Import Levels Column");
}

}  // namespace

FileOutcome ImportGeneratorColumn(LevelTable& table, int field, const QString& fileName) {
    const TextLines file = ReadTextLines(fileName);
    if (!file.outcome.ok()) return file.outcome;
    if (file.lines.size() < 2) {
        return FileOutcome::failure(QStringLiteral("The generator file \"%1\" holds no tonewheel line; nothing was imported.")
                                        .arg(DisplayName(fileName)));
    }

    struct Level {
        int row;
        QString text;
    };
    std::vector<Level> levels;
    for (int k = 1; k < file.lines.size() && k <= table.lastDataRow(); ++k) {
        const QStringList fields = SplitFields(file.lines[k]);
        if (fields.isEmpty()) continue;
        if (fields.size() <= field) {
            return FileOutcome::failure(
                QStringLiteral("Line %1 of the generator file \"%2\" (tonewheel %3) holds %4 fields, too few for "
                               "field %5; nothing was imported.")
                    .arg(k + 1)
                    .arg(DisplayName(fileName))
                    .arg(k)
                    .arg(fields.size())
                    .arg(field + 1));
        }
        levels.push_back({k, fields[field]});
    }

    const TableStep step(table, generatorImportName(field));
    // Levels from a file: this run measured none of them.
    table.beginNewRun();
    for (const Level& level : levels) table.setCell(ColLevel, level.row, level.text);
    table.state().RescalePending = true;
    table.setCurrentRow(1);
    table.setCurrentColumn(ColLevel);
    return FileOutcome::success();
}

FileOutcome ImportLevelColumn(LevelTable& table, int column, const QString& fileName) {
    const TextLines file = ReadTextLines(fileName);
    if (!file.outcome.ok()) return file.outcome;
    if (file.lines.size() < kLevelColumnMinimumLines) {
        return FileOutcome::failure(
            QStringLiteral("The file \"%1\" holds %2 lines, but a level column needs at least %3; nothing was imported.")
                .arg(DisplayName(fileName))
                .arg(file.lines.size())
                .arg(kLevelColumnMinimumLines));
    }

    const TableStep step(table, columnImportName(column));
    // Levels from a file: this run measured none of them. A Ref column leaves the run as it is.
    if (column == ColLevel) table.beginNewRun();
    int row = 1;
    QList<qsizetype> passedOver;
    for (qsizetype i = 0; i < file.lines.size() && row <= table.lastDataRow(); ++i) {
        const QString text = commasToPoints(file.lines[i]);
        const std::optional<double> value = numberFormat().parse(text);
        if (value && *value >= 0) {
            // Without the blanks around the number: a form feed or vertical tab there would end
            // the cell's one line before the number.
            table.setCell(column, row++, text.trimmed());
        } else if (!text.trimmed().isEmpty() && !isHeader(i, text)) {
            passedOver.append(i + 1);
        }
    }
    table.state().RescalePending = true;
    return FileOutcome::success(passedOver.isEmpty() ? QString() : passedOverNotice(fileName, passedOver));
}

FileOutcome ExportScaledLevels(const LevelTable& table, const QString& fileName) {
    QStringList lines;
    lines.reserve(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) lines.append(commasToPoints(table.cell(ColScaled, r)));
    return WriteTextLines(fileName, lines);
}

}  // namespace ws
