#include "linux/PrivateTemporaryFolder.h"

#include "linux/AtomicReplace.h"
#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lexora {

namespace {

// An absolute path from the environment without its trailing slashes; nullopt when
// the variable is unset, empty or relative.
std::optional<std::string> AbsoluteFolder(const EnvironmentLookup& environment, const char* name)
{
    std::optional<std::string> folder = environment ? environment(name) : std::nullopt;
    if (!folder || folder->empty() || folder->front() != '/') {
        return std::nullopt;
    }
    while (folder->size() > 1 && folder->back() == '/') {
        folder->pop_back();
    }
    return folder;
}

// A real folder (no link), the user's own and closed to everyone else.
bool IsOwnPrivateFolder(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 0077) == 0;
}

}  // namespace

std::optional<std::string> PrivateTemporaryFolder(const EnvironmentLookup& environment)
{
    if (const std::optional<std::string> runtime = AbsoluteFolder(environment, "XDG_RUNTIME_DIR");
        runtime && IsOwnPrivateFolder(*runtime)) {
        const std::string folder = *runtime + "/lexoradict";
        if ((::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) && IsOwnPrivateFolder(folder)) {
            return folder;
        }
    }
    // A shared folder such as /tmp: a fresh folder with a name nobody can guess, made
    // private in the same step, so that no one can hold or plant it beforehand.
    std::string pattern = AbsoluteFolder(environment, "TMPDIR").value_or("/tmp") + "/lexoradict-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return std::nullopt;
    }
    return pattern;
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
