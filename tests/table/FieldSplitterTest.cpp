// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include "table/FieldSplitter.h"

namespace ws {
namespace {

struct SplitCase {
    const char* line;
    QStringList fields;
};

TEST(FieldSplitterTest, SplitsByCommasQuotesAndBlanks) {
    const SplitCase cases[] = {
        // Leading blanks and control characters are skipped.
        {"  \t a,b", {"a", "b"}},
        {"\x01\x1f" "a", {"a"}},
        // Quoted fields: doubled quotes, commas and blanks inside, missing closing quote.
        {R"("a ""b"" c",d)", {R"(a "b" c)", "d"}},
        {R"("a,b")", {"a,b"}},
        {R"("")", {""}},
        {R"("""")", {"\""}},
        {R"("open, to the end)", {"open, to the end"}},
        // Text after a closing quote starts further fields.
        {R"("ab"cd,e)", {"ab", "cd", "e"}},
        {R"("x" "y")", {"x", "y"}},
        // Unquoted fields end at a blank or control character.
        {"a b", {"a", "b"}},
        {"a\tb,c", {"a", "b", "c"}},
        {"12.5 , 13", {"12.5", "13"}},
        // A comma that ends the line adds one empty field; blanks after it do not.
        {"a,", {"a", ""}},
        {R"("a",)", {"a", ""}},
        {"a, ", {"a"}},
        // Commas with nothing but blanks between them enclose an empty field.
        {"a,,b", {"a", "", "b"}},
        {"a, ,b", {"a", "", "b"}},
        {",", {"", ""}},
        {",,", {"", "", ""}},
        // Lines without fields.
        {"", {}},
        {"   \t", {}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(SplitFields(QString::fromLatin1(c.line)), c.fields) << c.line;
}

TEST(FieldSplitterTest, ASavedTableLineGivesItsFourteenCellsAndOneEmptyField) {
    const QString line = QStringLiteral(R"("TG #","Strip #","Note","Factory","Ref","Level","Scaled","Distort","k2","k3","k4","k5","k6","k7",)");
    const QStringList expected = {"TG #", "Strip #", "Note", "Factory", "Ref", "Level", "Scaled", "Distort",
                                  "k2",   "k3",      "k4",   "k5",      "k6",  "k7",    ""};
    EXPECT_EQ(SplitFields(line), expected);
}

}  // namespace
}  // namespace ws
