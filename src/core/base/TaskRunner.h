#pragma once
// Work that may wait on the network runs away from the user-interface thread; its
// result comes back on that thread. Tasks given to one runner run one after
// another, in the order given, and their results arrive in that order.

#include <functional>
#include <string>

namespace lexora {

class TaskRunner {
public:
    virtual ~TaskRunner() = default;
    // `work` runs on a worker; `done` then runs on the user-interface thread with
    // work's result, unless the runner was destroyed first.
    virtual void Run(std::function<std::string()> work, std::function<void(std::string)> done) = 0;
};

}  // namespace lexora
