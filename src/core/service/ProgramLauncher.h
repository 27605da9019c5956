#pragma once

#include <string>

namespace lexora {

// Starts another program as a process of its own, detached from the caller: no
// arguments, no shell, nothing waited for. Both programs start each other this way.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // False when the program could not be started (missing, not executable).
    virtual bool Launch(const std::string& programPath) = 0;
};

}  // namespace lexora
