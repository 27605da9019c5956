/*
 * Opens the log for appending. A regular file over the size limit is first renamed to ".1", and
 * rename replaces any older ".1". The descriptor is handed to an AppendOnlyLogFile, which closes
 * it when destroyed.
 */
#include "linux/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace lexora {

AppendOnlyLogFile::~AppendOnlyLogFile()
{
    ::close(fd_);
}

bool AppendOnlyLogFile::Append(std::string_view bytes)
{
    // This is a single write: a short write still counts as success, and only 0 bytes or an error
    // count as failure.
    return ::write(fd_, bytes.data(), bytes.size()) > 0;
}

std::unique_ptr<AppendFile> OpenLogFile(const std::string& path, std::uint64_t rotateAt)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) > rotateAt) {
        ::rename(path.c_str(), (path + ".1").c_str());
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<AppendOnlyLogFile>(fd);
}

}  // namespace lexora
