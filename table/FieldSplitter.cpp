// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/FieldSplitter.h"

namespace ws {
namespace {

constexpr QChar kComma = QLatin1Char(',');
constexpr QChar kQuote = QLatin1Char('"');

bool isBlank(QChar c) { return c.unicode() <= 32; }

// A quoted field from the opening quote at pos; leaves pos after the closing quote, or at the
// end of the line when no closing quote follows.
QString takeQuoted(QStringView line, qsizetype& pos) {
    QString field;
    ++pos;
    while (pos < line.size()) {
        const QChar c = line[pos++];
        if (c != kQuote) {
            field += c;
            continue;
        }
        if (pos < line.size() && line[pos] == kQuote) {
            field += kQuote;
            ++pos;
            continue;
        }
        break;
    }
    return field;
}

QString takeUnquoted(QStringView line, qsizetype& pos) {
    const qsizetype start = pos;
    while (pos < line.size() && line[pos] != kComma && !isBlank(line[pos])) ++pos;
    return line.mid(start, pos - start).toString();
}

void skipBlanks(QStringView line, qsizetype& pos) {
    while (pos < line.size() && isBlank(line[pos])) ++pos;
}

}  // namespace

QStringList SplitFields(QStringView line) {
    QStringList fields;
    qsizetype pos = 0;
    skipBlanks(line, pos);
    while (pos < line.size()) {
        fields.append(line[pos] == kQuote ? takeQuoted(line, pos) : takeUnquoted(line, pos));
        skipBlanks(line, pos);
        if (pos < line.size() && line[pos] == kComma) {
            if (pos + 1 == line.size()) fields.append(QString());
            ++pos;
            skipBlanks(line, pos);
        }
    }
    return fields;
}

}  // namespace ws
