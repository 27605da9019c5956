#pragma once

#include "updater/UpdaterPorts.h"

namespace lexora {

// The installed program's processes on Windows: from the process snapshot
// (Toolhelp32), those of the calling user whose executable is the program's file
// itself (same volume and file index, so not one of the same name elsewhere), never
// the caller. Each is opened by its id before it is checked, so an id that passes
// to another process meanwhile names the opened, ended one and nobody else; then
// ended by TerminateProcess with exit code 0: it runs none of its own code.
class ToolhelpProcessTable final : public ProcessTable {
public:
    int EndProgram(const std::string& programPath) override;
};

}  // namespace lexora
