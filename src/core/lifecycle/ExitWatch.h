#pragma once
// The watcher behind a bounded end (BoundedExit): a thread that, once the windows
// have closed and the process is still there at the quit report's own limit after
// the shutdown began, or at a short grace after the windows closed if that is later,
// calls `end`, which ends the process with status 0 the platform's way. Destroying
// the watcher first stops it: a process that got that far ends on its own.

#include "lifecycle/BoundedExit.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace lexora {

class ExitWatch : public BoundedExit {
public:
    ExitWatch(std::function<void()> end, std::chrono::milliseconds teardown);
    ~ExitWatch() override;
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;

    void Start(std::chrono::milliseconds limit) override;
    void WindowsClosed() override;

private:
    void Watch();

    const std::function<void()> end_;
    const std::chrono::milliseconds teardown_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::optional<std::chrono::steady_clock::time_point> closed_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace lexora
