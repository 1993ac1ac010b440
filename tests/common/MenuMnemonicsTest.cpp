// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QKeySequence>

#include "tests/QtPrinters.h"

#include "common/MenuMnemonics.h"

namespace ws {
namespace {

TEST(MenuMnemonics, CaptionsShowWithoutTheirMarks) {
    // A doubled "&" shows as one, and a single "&" vanishes. In "&&&A" the first two make the
    // visible "&" and the third marks the A. An "&" with nothing after it stays.
    const std::pair<const char*, const char*> cases[] = {
        {"&File", "File"},
        {"C&lear Levels", "Clear Levels"},
        {"Line In && Mic", "Line In & Mic"},
        {"&&&A", "&A"},
        {"Trailing &", "Trailing &"},
        {"", ""},
    };
    for (const auto& [caption, shown] : cases) EXPECT_EQ(WithoutMnemonics(QString::fromUtf8(caption)), shown) << caption;
}

// Devices named alike get distinct keys, each name still shown as it is, "&" included.
TEST(MenuMnemonics, EachItemTakesTheFirstKeyNotTakenYet) {
    // Carried from row to row, so the order of the rows matters: "default" takes d, which leaves
    // "Default Mic & Line" with e, as upper and lower case count as the same key.
    QString used;
    const std::pair<const char*, const char*> cases[] = {
        {"default", "&default"},
        {"Default Mic & Line", "D&efault Mic && Line"},
        {"pulse", "&pulse"},
        {"44 kHz", "&44 kHz"},
        {"dep", "dep"},  // every key of it taken: no mnemonic
        {"&&&", "&&&&&&"},
    };
    for (const auto& [text, caption] : cases) {
        const QString made = WithMnemonic(QString::fromUtf8(text), used);
        EXPECT_EQ(made, caption) << text;
        EXPECT_EQ(WithoutMnemonics(made), text) << text;
    }
    // Keys in the order they were taken; "dep" and "&&&" added none.
    EXPECT_EQ(used, "dep4");
    // Qt's own reading of the caption must find the same key and skip the doubled "&".
    EXPECT_EQ(QKeySequence::mnemonic(QStringLiteral("D&efault Mic && Line")), QKeySequence(Qt::ALT | Qt::Key_E));
}

}  // namespace
}  // namespace ws
