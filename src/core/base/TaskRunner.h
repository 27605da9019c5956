#pragma once
// Work that may wait on the network runs away from the user-interface thread; its
// result comes back on that thread. Tasks given to one runner run one after
// another, in the order given, and their results arrive in that order.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace lexora {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    // `work` runs on a worker; `done` then runs on the user-interface thread with
    // work's result, unless the runner was destroyed first. A work that returns no
    // result has nothing to report, and the user-interface thread is not woken.
    virtual void Run(std::function<std::optional<std::string>()> work, std::function<void(std::string)> done) = 0;
    // `work` runs on the worker every `period`, the first time one period from
    // now, for the runner's life; its results arrive as Run's do. Runs never
    // overlap: a tick that comes while the work still runs starts the next run as
    // soon as this one ends. Nothing wakes the user-interface thread in between.
    virtual void RunEvery(std::chrono::milliseconds period, std::function<std::optional<std::string>()> work,
                          std::function<void(std::string)> done) = 0;
};

}  // namespace lexora
