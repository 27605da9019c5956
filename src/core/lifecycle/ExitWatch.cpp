/*
 * Start fixes the deadline and launches the one watcher thread; WindowsClosed records the first
 * close time and wakes that thread. The thread calls end_ at the later of the deadline and the
 * close time plus teardown, unless the destructor sets stopping_ first.
 */
#include "lifecycle/ExitWatch.h"

#include <algorithm>
#include <utility>

namespace lexora {

ExitWatch::ExitWatch(std::function<void()> end, std::chrono::milliseconds teardown)
    : end_(std::move(end)), teardown_(teardown)
{
}

ExitWatch::~ExitWatch()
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

void ExitWatch::Start(std::chrono::milliseconds limit)
{
    std::lock_guard lock(mutex_);
    // A repeated Start keeps the first deadline and the first thread.
    if (deadline_) {
        return;
    }
    deadline_ = std::chrono::steady_clock::now() + limit;
    watcher_ = std::thread([this] { Watch(); });
}

void ExitWatch::WindowsClosed()
{
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            closed_ = std::chrono::steady_clock::now();
        }
    }
    changed_.notify_all();
}

void ExitWatch::Watch()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || closed_.has_value(); });
    if (stopping_) {
        return;
    }
    // E.g. deadline at 5 s, windows closed at 4 s, teardown 2 s: end_ runs at 6 s.
    const auto end = std::max(*deadline_, *closed_ + teardown_);
    if (changed_.wait_until(lock, end, [this] { return stopping_; })) {
        return;
    }
    end_();
}

}  // namespace lexora
