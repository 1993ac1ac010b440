// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QStringList>
#include <QStringView>

namespace ws {

// Splits one line of a table file or generator table file into its comma-separated fields.
// Blanks and control characters (codes 0 to 32) separate fields like commas, except inside a
// field in double quotes, where two double quotes stand for one. Text after a closing quote
// starts a further field. A comma that ends the line adds one empty field; two commas with
// only blanks between them enclose an empty field; a blank line has no fields.
QStringList SplitFields(QStringView line);

}  // namespace ws
