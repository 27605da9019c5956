#pragma once
// The bounded end of a quit on Windows (BoundedExit): the shared watcher, ending the
// process with TerminateProcess and status 0. No DLL's detach code runs then, so a
// library stuck in its teardown cannot hold the end either.

#include "lifecycle/ExitWatch.h"

namespace lexora {

class ExitTimer final : public ExitWatch {
public:
    explicit ExitTimer(std::chrono::milliseconds teardown = std::chrono::seconds(2));
};

}  // namespace lexora
