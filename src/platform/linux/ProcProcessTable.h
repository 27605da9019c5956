#pragma once

#include "updater/UpdaterPorts.h"

namespace lexora {

// The installed program's processes on Linux: those of the calling user whose
// /proc/<id>/exe is the program's file (same device and inode), never the caller.
// Each is ended through a process descriptor (pidfd) taken before it is checked,
// so a process id that is given to another process meanwhile is never signalled.
class ProcProcessTable final : public ProcessTable {
public:
    // SIGKILL, as TerminateProcess: the program runs none of its own code (no
    // quit report, no settings written behind the updater's back).
    int EndProgram(const std::string& programPath) override;
};

}  // namespace lexora
