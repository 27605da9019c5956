/*
 * Splits the child's output into lines, keeping bytes read past a newline in pending_ so the next
 * call starts from them.
 */
#include "ChildProcess.h"

namespace lexora::testing {

std::optional<std::string> ChildProcess::ReadLine()
{
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            // Drops one trailing CR, so a CR LF line end reads the same as LF.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        char buffer[256];
        const std::size_t got = ReadOutput(buffer, sizeof buffer);
        if (got == 0) return std::nullopt;
        pending_.append(buffer, got);
    }
}

}  // namespace lexora::testing
