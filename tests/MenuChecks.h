// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What tests of menus check beyond the captions: keyboard mnemonics.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QSet>

namespace ws {

// Alt plus a key of its own reaches every item of a menu (or a menu bar).
inline void ExpectEachItemHasItsOwnMnemonic(const QList<QAction*>& items) {
    QSet<QKeySequence> keys;
    for (const QAction* item : items) {
        if (item->isSeparator()) continue;
        const QKeySequence key = QKeySequence::mnemonic(item->text());
        EXPECT_FALSE(key.isEmpty()) << item->text().toStdString();
        EXPECT_FALSE(keys.contains(key)) << item->text().toStdString();
        keys.insert(key);
    }
}

}  // namespace ws
