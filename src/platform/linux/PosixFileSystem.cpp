#include "linux/PosixFileSystem.h"

#include "linux/AtomicReplace.h"
#include "linux/ExclusiveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

namespace lexora {

std::optional<std::string> PosixFileSystem::ReadFile(const std::string& path) const
{
    return ReadFileStart(path, std::string::npos);
}

std::optional<std::string> PosixFileSystem::ReadFileStart(const std::string& path, std::size_t limit) const
{
    // O_NONBLOCK: a FIFO at the path opens at once (and is then refused) instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    while (bytes.size() < limit) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool PosixFileSystem::IsRegularFile(const std::string& path) const
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool PosixFileSystem::IsWritable(const std::string& path) const
{
    // With the process's effective ids, as an open for writing would be judged; a
    // link is judged by what it points to.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

bool PosixFileSystem::WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    // Keep the permissions an existing file had; a new one gets what any new file gets.
    struct stat existing {};
    std::optional<mode_t> mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    }
    const std::string temporaryPrefix = path + ".tmp-";
    if (!ReplaceFileAtomically(path, temporaryPrefix, bytes, mode)) {
        return false;
    }
    RemoveStaleExclusiveFiles(temporaryPrefix);
    return true;
}

}  // namespace lexora
