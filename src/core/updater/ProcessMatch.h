#pragma once

#include "updater/UpdaterPorts.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lexora {

// The main program's executable name on this platform.
inline constexpr std::string_view kMainProgramExecutable = "lexoradict";

// Whether a running executable counts as the program `name`. The Windows program
// looked for "LEXORADICT.EXE" anywhere in the upper-cased executable name; Linux
// names carry no ".exe", so the same test runs on the name with ".exe" put back:
// the name contains `name` + ".exe" (any letter case), or ends in `name`.
// "lexoradict" and "old_lexoradict" match; "lexoradictupdate" (the updater) does not.
bool MatchesProgramName(std::string_view executableName, std::string_view name);

// FindProcessId: the id of the first listed process that matches, or 0.
std::int64_t FindProcessId(const std::vector<ProcessEntry>& processes, std::string_view name);

}  // namespace lexora
