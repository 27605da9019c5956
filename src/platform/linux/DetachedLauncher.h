#pragma once

#include "service/ProgramLauncher.h"

namespace lexora {

// Starts a program in a session of its own, as a grandchild that init adopts at
// once (double fork): the caller never waits for it and leaves no zombie, and the
// program outlives the caller. No shell: the path is executed as it is, with no
// arguments, the caller's environment and working folder, default signal handling.
class DetachedLauncher final : public ProgramLauncher {
public:
    bool Launch(const std::string& programPath) override;
};

}  // namespace lexora
