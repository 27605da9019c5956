#pragma once
// Where the program's messages go, as a desktop program keeps them: warnings and
// errors (Qt's, the browser engine's) to standard error and to the log file;
// notices (the boxes and balloons shown to the user) to the log file only; and the
// notices that only say how the program chose to run (drawing without OpenGL, no
// XDG_RUNTIME_DIR, the engine's sandbox off for root) nowhere.

#include <string>
#include <string_view>

namespace lexora {

inline constexpr const char* kProgramLogName = "lexoradict.log";

// Takes over Qt's messages; the log is `folder`/lexoradict.log (created 0600, never
// through a link). A log over 1 MiB is kept as lexoradict.log.1 and a new one begun;
// one run writes at most 1 MiB.
void InstallProgramLog(const std::string& folder);

// A line for the log file only.
void LogNotice(std::string_view text);

// Whether a message is one of the expected notices above.
bool IsExpectedNotice(std::string_view message);

}  // namespace lexora
