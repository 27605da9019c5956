#pragma once
// The bounded end of a quit on Windows (BoundedExit): a watcher thread that, once
// the windows have closed and the process is still there at the quit report's own
// limit after the shutdown began (or a short grace after the windows closed, if
// later), ends it with TerminateProcess and status 0. No DLL's detach code runs
// then, so a library stuck in its teardown cannot hold the end either.

#include "lifecycle/BoundedExit.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace lexora {

class ExitTimer final : public BoundedExit {
public:
    explicit ExitTimer(std::chrono::milliseconds teardown = std::chrono::seconds(2));
    // Stops watching: a process that got this far ends on its own.
    ~ExitTimer() override;
    ExitTimer(const ExitTimer&) = delete;
    ExitTimer& operator=(const ExitTimer&) = delete;

    void Start(std::chrono::milliseconds limit) override;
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
