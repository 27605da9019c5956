#pragma once
// The end of a quit, bounded: once the shutdown has begun and the windows are
// closed, nothing the program still waits for (a teardown stuck in a library, a
// request that ignores its cancellation) may hold the process past a limit; it then
// ends with status 0, its settings written and its single-instance lock released.

#include <chrono>

namespace lexora {

class BoundedExit {
public:
    virtual ~BoundedExit() = default;
    // The shutdown begins; `limit` is the quit report's own time limit. Once only.
    virtual void Start(std::chrono::milliseconds limit) = 0;
    // The windows are closed: from now on the process may be ended.
    virtual void WindowsClosed() = 0;
};

}  // namespace lexora
