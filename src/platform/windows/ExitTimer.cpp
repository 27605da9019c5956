#include "windows/ExitTimer.h"

#include <windows.h>

#include <algorithm>

namespace lexora {

ExitTimer::ExitTimer(std::chrono::milliseconds teardown) : teardown_(teardown) {}

ExitTimer::~ExitTimer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (watcher_.joinable()) {
        watcher_.join();
    }
}

void ExitTimer::Start(std::chrono::milliseconds limit)
{
    std::lock_guard lock(mutex_);
    if (deadline_) {
        return;
    }
    deadline_ = std::chrono::steady_clock::now() + limit;
    watcher_ = std::thread([this] { Watch(); });
}

void ExitTimer::WindowsClosed()
{
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            closed_ = std::chrono::steady_clock::now();
        }
    }
    changed_.notify_all();
}

void ExitTimer::Watch()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || closed_.has_value(); });
    if (stopping_) {
        return;
    }
    const auto end = std::max(*deadline_, *closed_ + teardown_);
    if (changed_.wait_until(lock, end, [this] { return stopping_; })) {
        return;
    }
    TerminateProcess(GetCurrentProcess(), 0);
}

}  // namespace lexora
