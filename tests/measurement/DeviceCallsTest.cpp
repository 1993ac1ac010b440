// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "measurement/audio/DeviceCalls.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

// A call that hangs is given up on after its limit; later calls are refused at once, without
// running, until the hung one returns; then calls run again.
TEST(DeviceCallsTest, AHungCallIsLeftBehindAndLaterCallsRunOnceItReturns) {
    EXPECT_FALSE(DeviceCalls::hung());
    int ran = 0;
    EXPECT_TRUE(DeviceCalls::run([&ran] { ++ran; }, 1000ms));
    EXPECT_EQ(ran, 1);

    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(DeviceCalls::run([released, returned] {
        released.wait();
        returned->store(true);
    }, 100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_TRUE(DeviceCalls::hung());

    auto refusedRan = std::make_shared<std::atomic<bool>>(false);
    EXPECT_FALSE(DeviceCalls::run([refusedRan] { refusedRan->store(true); }, 1000ms)) << "refused while one hangs";

    release->set_value();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (DeviceCalls::hung() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(DeviceCalls::hung());
    EXPECT_TRUE(returned->load());
    EXPECT_FALSE(refusedRan->load()) << "a refused call never runs";
    EXPECT_TRUE(DeviceCalls::run([&ran] { ++ran; }, 1000ms));
    EXPECT_EQ(ran, 2);
}

// A library that throws inside a device call (a converter that cannot be set up) fails that call
// as an error would; the device thread, and the program, go on.
TEST(DeviceCallsTest, ACallThatThrowsFailsAloneAndTheThreadGoesOn) {
    auto opened = std::make_shared<std::atomic<bool>>(false);
    EXPECT_TRUE(DeviceCalls::run([opened] {
        throw std::runtime_error("no converter for this rate");
        opened->store(true);
    }, 1000ms)) << "it returned, by throwing";
    EXPECT_FALSE(opened->load());
    EXPECT_FALSE(DeviceCalls::hung());
    int ran = 0;
    EXPECT_TRUE(DeviceCalls::run([&ran] { ++ran; }, 1000ms));
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace ws
