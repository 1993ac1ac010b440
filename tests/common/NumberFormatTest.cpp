// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include "common/Arithmetic.h"
#include "common/NumberFormat.h"

namespace ws {
namespace {

// One call of FormatFloat: the mask, the number and the exact text wanted.
struct MaskCase {
    const char* mask;
    double value;
    const char* expected;
};

TEST(NumberFormat, MasksWriteAsAPersonReadsThem) {
    // A "#" shows a digit only where the number needs one, a "0" always shows one: 0.5 is ".5"
    // under "##.#", and 17 is "17.0" under "###.0". Text around the placeholders stays even when
    // the digits vanish, so zero under "#.# Hz" leaves " Hz". The double nearest to 0.15 lies
    // slightly below it, so rounding the stored value would give ".1" instead of ".2".
    const MaskCase cases[] = {
        {"##.#", 12.0, "12"},
        {"##.#", 0.5, ".5"},
        {"##.#", 15.6, "15.6"},
        {"##.#", 0.04, ""},          // rounds to zero: empty under an all-# mask
        {"##.#", 0.15, ".2"},        // half away from zero on the shortest decimal form
        {"##.#", 0.25, ".3"},
        {"##.#", -0.25, "-.3"},
        {"##.#", 9.96, "10"},        // carry into the integer part drops the point
        {"##.#", 123.45, "123.5"},   // more digits than placeholders before the point
        {"###.#", 1.7, "1.7"},
        {"##.##", 4.999, "5"},
        {"##.##", 3.456, "3.46"},
        {"##.##", 0.0, ""},
        {"#.# Hz", 441.4306640625, "441.4 Hz"},
        {"#.# Hz", 0.0, " Hz"},
        {"##.#%", 12.34, "12.3%"},
        {"#0.##", 0.96, "0.96"},
        {"#0.##", 0.0, "0"},
        {"##0", 0.2, "0"},
        {"##0", -12.5, "-13"},
        {"###", 100.0, "100"},
        {"###", 0.3, ""},
        {"###.0", 17.0, "17.0"},
        {"###.0", 0.04, ".0"},
        {"##0.0", 0.565, "0.6"},
        {"##0.0", -5.65, "-5.7"},
        {"Version #0.##", 0.96, "Version 0.96"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.mask), c.value), QString::fromLatin1(c.expected))
            << c.mask << " of " << c.value;
}

TEST(NumberFormat, TextToNumberAcceptsDecimalsOnly) {
    // No valid row equals 7, so the default cannot be mistaken for a parsed number. Spaces are
    // accepted around a number but not within it, and "1e999", too large for a double, yields the
    // default.
    struct Case {
        const char* text;
        double expected;  // the default 7.0 marks "not a number"
    } const cases[] = {
        {"12.5", 12.5},  {"  -3 ", -3.0}, {"+4", 4.0},  {".5", 0.5},    {"5.", 5.0},
        {"1e3", 1000.0}, {"2.5E-1", 0.25}, {"0", 0.0},   {"", 7.0},      {"   ", 7.0},
        {"12,5", 7.0},   {"abc", 7.0},    {"1.2.3", 7.0}, {"1e", 7.0},   {"-", 7.0},
        {".", 7.0},      {"12 5", 7.0},   {"1e999", 7.0}, {"0x10", 7.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToNumber(QString::fromLatin1(c.text), 7.0), c.expected) << c.text;
}

// The fewest digits that still identify the double, so 26.6 shows no binary remainder.
TEST(NumberFormat, ShortestFormDropsTrailingZeros) {
    EXPECT_EQ(numberFormat().shortest(12.3), "12.3");
    EXPECT_EQ(numberFormat().shortest(12.0), "12");
    EXPECT_EQ(numberFormat().shortest(0.5), "0.5");
    EXPECT_EQ(numberFormat().shortest(0.0), "0");
    EXPECT_EQ(numberFormat().shortest(26.6), "26.6");
}

// Round takes ties to the even neighbour, 2.5 to 2 and 3.5 to 4, unlike FormatFloat, which takes
// them away from zero. Div drops the fraction: -7 by 2 is -3, not the floor -4.
TEST(Arithmetic, RoundHalvesToEvenTruncAndDivTowardZero) {
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(3.5), 4);
    EXPECT_EQ(Round(-2.5), -2);
    EXPECT_EQ(Round(2.51), 3);
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(2.7), 2);
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Div(7, 2), 3);
}

}  // namespace
}  // namespace ws
