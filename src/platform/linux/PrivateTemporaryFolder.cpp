#include "linux/PrivateTemporaryFolder.h"

#include "linux/AtomicReplace.h"
#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lexora {

std::optional<std::string> PrivateTemporaryFolder(const EnvironmentLookup& environment)
{
    std::optional<std::string> base = environment ? environment("TMPDIR") : std::nullopt;
    if (!base || base->empty() || base->front() != '/') {
        base = "/tmp";
    }
    while (base->size() > 1 && base->back() == '/') {
        base->pop_back();
    }
    const std::string folder = *base + "/lexoradict-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0077) != 0) {
        return std::nullopt;
    }
    return folder;
}

std::optional<std::string> LinuxUpdaterFileStore::PrivateTemporaryFolder()
{
    return lexora::PrivateTemporaryFolder(environment_);
}

bool LinuxUpdaterFileStore::IsInUse(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;  // missing (or a link, which the write replaces)
    }
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

bool LinuxUpdaterFileStore::WriteExecutable(const std::string& path, std::string_view bytes)
{
    return ReplaceFileAtomically(path, FolderOfPath(path) + "/.lexoradictupdate.tmp-", bytes, 0700);
}

bool HoldOwnProgramFileLock()
{
    static int held = -1;
    if (held >= 0) {
        return true;
    }
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held = fd;
    return true;
}

}  // namespace lexora
