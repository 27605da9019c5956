#include "linux/ExitDeadline.h"

#include <unistd.h>

#include <algorithm>

namespace lexora {

ExitDeadline::ExitDeadline(std::chrono::milliseconds teardown) : teardown_(teardown) {}

ExitDeadline::~ExitDeadline()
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

void ExitDeadline::Start(std::chrono::milliseconds limit)
{
    std::lock_guard lock(mutex_);
    if (deadline_) {
        return;
    }
    deadline_ = std::chrono::steady_clock::now() + limit;
    watcher_ = std::thread([this] { Watch(); });
}

void ExitDeadline::WindowsClosed()
{
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            closed_ = std::chrono::steady_clock::now();
        }
    }
    changed_.notify_all();
}

void ExitDeadline::Watch()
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
    ::_exit(0);
}

}  // namespace lexora
