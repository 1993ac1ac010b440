// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>

#include "measurement/audio/StderrCapture.h"

namespace ws {
namespace {

void print(const char* text) {
    std::fputs(text, stderr);
}

// Captures inside a capture: what the inner one holds back never reaches the outer one unless
// passed on, and once released, standard error is the outer one's again.
TEST(StderrCaptureTest, HoldsBackWhatIsPrintedUntilReleasedOrPassedOn) {
    StderrCapture outer;
    {
        StderrCapture dropped;
        print("ALSA lib pcm.c: Unknown PCM sysdefault\n");
    }
    {
        StderrCapture inner;
        print("Cannot connect to server socket\n");
        EXPECT_EQ(inner.release(), "Cannot connect to server socket\n");
    }
    print("after\n");
    {
        StderrCapture failing;
        print("Device unavailable\n");
        failing.passOn();
    }
    EXPECT_EQ(outer.release(), "after\nDevice unavailable\n");
}

}  // namespace
}  // namespace ws
