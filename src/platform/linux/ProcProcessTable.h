#pragma once

#include "updater/UpdaterPorts.h"

namespace lexora {

// The process snapshot on Linux: /proc, the processes of the calling user only,
// never the caller itself, in the order of their ids. The name is the file name
// of the running executable (/proc/<id>/exe), so a renamed copy shows its new
// name and a program whose file was replaced meanwhile still shows its own.
class ProcProcessTable final : public ProcessTable {
public:
    std::vector<ProcessEntry> List() const override;
    // SIGKILL, as TerminateProcess: the program runs none of its own code (no
    // quit report, no settings written behind the updater's back).
    bool Terminate(std::int64_t processId) override;
};

}  // namespace lexora
