// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keyboard mnemonics in menu captions: "&" before a character makes Alt plus that character
// choose the item, and "&&" stands for one "&" shown as it is.
#include <QString>

namespace ws {

// The caption as the menu shows it: each mnemonic mark removed, each "&&" made one "&".
QString WithoutMnemonics(const QString& caption);

// text shown as it is in a menu, with a mnemonic on its first letter or digit whose key is not
// in usedKeys yet (none when every such key is taken); the key is added to usedKeys, in lower
// case.
QString WithMnemonic(const QString& text, QString& usedKeys);

}  // namespace ws
