// SPDX-License-Identifier: GPL-3.0-or-later
#include "measurement/audio/DeviceCalls.h"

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
};

// Made once and never destroyed: a call that never returns keeps its thread, which the process
// ends with.
class DeviceThread {
public:
    DeviceThread() { std::thread([this] { serve(); }).detach(); }

    bool run(std::function<void()> work, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (hung_) return false;
        auto call = std::make_shared<Call>(Call{std::move(work)});
        queue_.push_back(call);
        wake_.notify_all();
        if (finished_.wait_for(lock, limit, [&call] { return call->done; })) return true;
        call->abandoned = true;
        hung_ = true;
        return false;
    }

    bool hung() {
        const std::lock_guard lock(mutex_);
        return hung_;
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
            // Once an abandoned call returns, calls run again.
            if (call->abandoned) hung_ = false;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Call>> queue_;
    bool hung_ = false;  // an abandoned call has not returned yet; callers wait one at a time
};

DeviceThread& deviceThread() {
    static DeviceThread* const thread = new DeviceThread;
    return *thread;
}

}  // namespace

bool DeviceCalls::run(std::function<void()> call, std::chrono::milliseconds limit) { return deviceThread().run(std::move(call), limit); }

bool DeviceCalls::hung() { return deviceThread().hung(); }

}  // namespace ws
