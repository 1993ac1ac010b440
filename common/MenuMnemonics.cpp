// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/MenuMnemonics.h"

namespace ws {

// Converts between plain text and menu captions, one character at a time. Removing marks keeps the
// character after each "&", and a lone "&" at the very end stays as it is.
QString WithoutMnemonics(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // A mark shows what it marks; of "&&" that is the second "&".
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        shown.append(caption[i]);
    }
    return shown;
}

// With "s" already in usedKeys, "Save" becomes "S&ave" and usedKeys "sa". Keys are compared in
// lower case, so usedKeys must hold them that way.
QString WithMnemonic(const QString& text, QString& usedKeys) {
    QString caption;
    caption.reserve(text.size() + 2);
    bool marked = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('&')) {
            caption.append(QStringLiteral("&&"));
            continue;
        }
        const QChar key = c.toLower();
        if (!marked && c.isLetterOrNumber() && !usedKeys.contains(key)) {
            caption.append(QLatin1Char('&'));
            usedKeys.append(key);
            marked = true;
        }
        caption.append(c);
    }
    return caption;
}

}  // namespace ws
