#pragma once

#include "service/ProgramLauncher.h"

namespace lexora {

// Starts a program through CreateProcessW, detached: no console of the caller's, a
// process group of its own, no handles inherited, both handles closed at once, so
// the caller never waits for it and it outlives the caller. No shell: the path is
// the module itself (no search, no extension added), the command line its quoted
// path alone; the caller's environment and working folder.
class CreateProcessLauncher final : public ProgramLauncher {
public:
    bool Launch(const std::string& programPath) override;
};

}  // namespace lexora
