// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/QtPrinters.h"

#include "measurement/Tonewheels.h"

namespace ws {
namespace {

TEST(TonewheelsTest, NoteNamesAndStripsOfTheRangeEnds) {
    struct Case {
        int tonewheel;
        const char* note;
        int strip;
    } const cases[] = {
        {1, "C1", 90}, {12, "B1", 52}, {13, "C2", 89}, {46, "A4", 69}, {49, "C5", 91},
        {85, "C8", 1}, {91, "F#8", 47}, {92, "G8", 0}, {96, "B8", 0},
    };
    // The cases straddle the end of the measured range: 91 still has a strip, while 92 is the
    // first with strip 0, so a table shifted by one entry fails here.
    for (const Case& c : cases) {
        EXPECT_EQ(NoteName(c.tonewheel), QString::fromLatin1(c.note)) << c.tonewheel;
        EXPECT_EQ(SolderStrip[static_cast<size_t>(c.tonewheel)], c.strip) << c.tonewheel;
    }
    for (int t = 92; t <= kTonewheelCount; ++t) EXPECT_EQ(SolderStrip[static_cast<size_t>(t)], 0) << t;
}

// Tonewheels count from 1, so the copy skips entry 0. Once sorted, the strips must read 1, 2, 3
// and so on without a break; a duplicate or a missing strip puts a wrong number at some index, and
// the ASSERT stops at the first.
TEST(TonewheelsTest, MeasuredTonewheelsUseEveryStripOnce) {
    std::vector<int> strips(SolderStrip.begin() + 1, SolderStrip.begin() + 1 + kMeasuredTonewheels);
    std::sort(strips.begin(), strips.end());
    for (int i = 0; i < kMeasuredTonewheels; ++i) ASSERT_EQ(strips[static_cast<size_t>(i)], i + 1);
}

TEST(TonewheelsTest, FrequenciesRiseStrictlyAndA4Is440) {
    // Starts at 2 because each step looks back at t - 1, and entry 0 is no tonewheel.
    for (int t = 2; t <= kTonewheelCount; ++t)
        EXPECT_LT(TonewheelFreq[static_cast<size_t>(t - 1)], TonewheelFreq[static_cast<size_t>(t)]) << t;
    EXPECT_EQ(TonewheelFreq[46], 440.0);
}

}  // namespace
}  // namespace ws
