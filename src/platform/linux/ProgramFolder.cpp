/*
 * Finds the running executable's folder by reading /proc/self/exe and cutting the path at its last
 * slash.
 */
#include "linux/ProgramFolder.h"

#include <unistd.h>

#include <vector>

namespace lexora {

std::string FolderOfExecutable(std::string_view executablePath)
{
    // For example, "/opt/x/app (deleted)" gives "/opt/x".
    constexpr std::string_view kDeleted = " (deleted)";
    if (executablePath.ends_with(kDeleted)) {
        executablePath.remove_suffix(kDeleted.size());
    }
    const std::size_t slash = executablePath.find_last_of('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    return slash == 0 ? "/" : std::string(executablePath.substr(0, slash));
}

std::string RunningExecutablePath()
{
    // readlink adds no terminator and cuts a long path without saying so. A result that fills the
    // buffer may be cut, so the buffer doubles and the read repeats: 4096, then 8192, and so on.
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::string RunningProgramFolder()
{
    return FolderOfExecutable(RunningExecutablePath());
}

}  // namespace lexora
