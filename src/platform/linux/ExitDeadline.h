#pragma once
// The end of a quit, bounded. Once the shutdown has begun, nothing the program
// still waits for (a teardown stuck in a library, a request that ignores its
// cancellation) may hold the process: when its windows have closed and it is still
// there at the quit report's own limit after the shutdown began, or at a short
// grace after the windows closed if that is later, it ends with status 0. Its
// settings are written and its single-instance lock is released by then.

#include "lifecycle/BoundedExit.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lexora {

class ExitDeadline final : public BoundedExit {
public:
    explicit ExitDeadline(std::chrono::milliseconds teardown = std::chrono::seconds(2));
    // Stops watching: a process that got this far ends on its own.
    ~ExitDeadline() override;
    ExitDeadline(const ExitDeadline&) = delete;
    ExitDeadline& operator=(const ExitDeadline&) = delete;

    // The shutdown begins; `limit` is the quit report's own time limit. Once only.
    void Start(std::chrono::milliseconds limit) override;
    // The windows are closed: from now on the process may be ended.
    void WindowsClosed() override;

private:
    void Watch();

    std::chrono::milliseconds teardown_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::optional<std::chrono::steady_clock::time_point> closed_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace lexora
