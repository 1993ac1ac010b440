// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/QtPrinters.h"

#include "graph/GraphHover.h"
#include "table/LevelTable.h"

namespace ws {
namespace {

// Across the designed screen graph every column from 1 to 91 is found, in order, where a click
// selects the same tonewheel; the margins left and right of them name none.
TEST(GraphHoverTest, EveryTonewheelHasTheColumnAClickSelectsAndTheMarginsNone) {
    const GraphGeometry geometry = ComputeGraphGeometry(0, 0, 766, 341, kScreenScheme);
    int previous = 0;
    int first = -1, last = -1;
    for (int x = -10; x < 780; ++x) {
        const int n = TonewheelUnderPointer(geometry, x);
        if (n == 0) {
            EXPECT_TRUE(previous == 0 || previous == 91) << "a gap at x " << x << " after " << previous;
        } else {
            EXPECT_EQ(n, geometry.XToTonewheel(x)) << "x " << x;
            EXPECT_TRUE(n == previous || n == previous + 1) << "x " << x;
            if (first < 0) first = x;
            last = x;
        }
        previous = n;
    }
    EXPECT_EQ(TonewheelUnderPointer(geometry, first), 1);
    EXPECT_EQ(TonewheelUnderPointer(geometry, last), 91);
    // Each column is as wide as the pitch, give or take the pixel rounding puts elsewhere.
    EXPECT_NEAR(last - first + 1, 91 * geometry.ColPitch, 1.0);
    EXPECT_GT(first, geometry.OriginX);
    EXPECT_EQ(TonewheelUnderPointer(GraphGeometry{}, 100), 0) << "no drawing yet";
}

// Each value is named by the column it comes from, so a measured Level is never shown under the
// name of its Scaled copy.
TEST(GraphHoverTest, TextNamesEachValueByItsColumn) {
    MeasurementState state;
    LevelTable table{state};
    table.resetToDefault();
    table.setCell(ColRef, 46, "11");
    table.setCell(ColLevel, 46, "10.2");
    table.setCell(ColScaled, 46, "11.2");
    table.setCell(ColDistort, 46, "1.3");
    table.setCell(ColDistort, 2, "");
    const struct {
        int tonewheel;
        const char* text;
    } cases[] = {
        {46, "TG 46  A4  Factory 12.5 mV  Ref 11 mV  Level 10.2 mV  Scaled 11.2 mV  Distort 1.3 %"},
        {1, "TG 1  C1  Factory 68 mV  Ref 0 mV  Level 0 mV  Scaled 0 mV  Distort 0 %"},
        {2, "TG 2  C#1  Factory 67 mV  Ref 0 mV  Level 0 mV  Scaled 0 mV  Distort -"},
    };
    for (const auto& c : cases) EXPECT_EQ(GraphHoverText(table, c.tonewheel), QString::fromLatin1(c.text));

    // A loaded table of ten rows has no row 46.
    table.replaceRows(std::vector<QStringList>(10, QStringList(kTableColumns, QStringLiteral("1"))));
    EXPECT_EQ(GraphHoverText(table, 46), "TG 46  -  Factory -  Ref -  Level -  Scaled -  Distort -");
}

}  // namespace
}  // namespace ws
