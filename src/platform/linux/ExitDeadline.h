#pragma once
// The end of a quit, bounded. Once the shutdown has begun, nothing the program
// still waits for (a teardown stuck in a library, a request that ignores its
// cancellation) may hold the process: when its windows have closed and it is still
// there at the quit report's own limit after the shutdown began, or at a short
// grace after the windows closed if that is later, it ends with status 0 (`_exit`:
// no exit handlers run). Its settings are written and its single-instance lock is
// released by then.

#include "lifecycle/ExitWatch.h"

namespace lexora {

class ExitDeadline final : public ExitWatch {
public:
    explicit ExitDeadline(std::chrono::milliseconds teardown = std::chrono::seconds(2));
};

}  // namespace lexora
