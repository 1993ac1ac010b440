// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/DeviceCalls.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace ws {

namespace {

struct Call {
    std::function<void()> work;
    bool done = false;       // guarded by the thread's mutex
    bool abandoned = false;  // its caller stopped waiting; guarded by the thread's mutex
    std::shared_ptr<std::atomic<bool>> returned = nullptr;  // set for a posted call
};

// Made once and never destroyed: a call that never returns keeps its thread, which the process
// ends with.
class DeviceThread {
public:
    DeviceThread() { std::thread([this] { serve(); }).detach(); }

    bool run(std::function<void()> work, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (hung_) return false;
        if (ending_) limit = std::min(limit, kExitCallLimit);
        auto call = std::make_shared<Call>(Call{std::move(work)});
        queue_.push_back(call);
        wake_.notify_all();
        if (finished_.wait_for(lock, limit, [&call] { return call->done; })) return true;
        call->abandoned = true;
        hung_ = true;
        return false;
    }

    std::shared_ptr<const std::atomic<bool>> post(std::function<void()> work) {
        const std::lock_guard lock(mutex_);
        auto returned = std::make_shared<std::atomic<bool>>(false);
        queue_.push_back(std::make_shared<Call>(Call{std::move(work), false, false, returned}));
        ++posted_;
        wake_.notify_all();
        return returned;
    }

    void endWaiting() {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }

    bool hung() {
        const std::lock_guard lock(mutex_);
        return hung_ || posted_ > 0;
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            const std::shared_ptr<Call> call = queue_.front();
            queue_.pop_front();
            lock.unlock();
            // A library that throws (the converter's set-up can) fails the call as one that
            // returned an error does: what the call was to set stays unset, and the caller
            // reports the device as not started. Nothing thrown may end the program.
            try {
                call->work();
            } catch (...) {
            }
            // What the call holds is let go of here, on this thread, like everything it did.
            call->work = nullptr;
            lock.lock();
            call->done = true;
            if (call->returned) {
                call->returned->store(true);
                --posted_;
            }
            // Once an abandoned call returns, calls run again.
            if (call->abandoned) hung_ = false;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Call>> queue_;
    bool hung_ = false;  // an abandoned call has not returned yet; callers wait one at a time
    int posted_ = 0;     // posted calls that have not returned yet
    bool ending_ = false;
};

DeviceThread& deviceThread() {
    static DeviceThread* const thread = new DeviceThread;
    return *thread;
}

}  // namespace

bool DeviceCalls::run(std::function<void()> call, std::chrono::milliseconds limit) { return deviceThread().run(std::move(call), limit); }

std::shared_ptr<const std::atomic<bool>> DeviceCalls::post(std::function<void()> call) { return deviceThread().post(std::move(call)); }

void DeviceCalls::endWaiting() { deviceThread().endWaiting(); }

bool DeviceCalls::hung() { return deviceThread().hung(); }

}  // namespace ws
