#include "linux/SingleInstanceLock.h"

#include "linux/PrivateFiles.h"
#include "linux/SettingsStack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lexora {
namespace {

bool IsPrivateFolderOfUser(const std::string& folder)
{
    struct stat info {};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
           (info.st_mode & 0077) == 0;
}

}  // namespace

// A runtime folder is used only when it is an absolute path to a real directory owned by this user
// with no group or other permissions. Otherwise the lock goes in the settings folder.
std::string InstanceLockPath(const EnvironmentLookup& environment)
{
    const std::optional<std::string> runtime = environment("XDG_RUNTIME_DIR");
    if (runtime && runtime->starts_with('/') && IsPrivateFolderOfUser(*runtime)) {
        return *runtime + "/lexoradict.lock";
    }
    return SettingsLocationsFrom(environment).settingsFolder + "/instance.lock";
}

SingleInstanceLock::SingleInstanceLock(std::string lockPath) : path_(std::move(lockPath)) {}

SingleInstanceLock::~SingleInstanceLock()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void SingleInstanceLock::Release()
{
    if (fd_ >= 0) {
        ::close(fd_);  // the lock goes with the last descriptor of the open file
        fd_ = -1;
    }
}

// The answer is decided on the first call and cached. The lock stays held as long as fd_ is open,
// until Release or destruction.
bool SingleInstanceLock::IsAnotherInstanceRunning()
{
    if (decided_) {
        return another_;
    }
    decided_ = true;
    const std::size_t slash = path_.find_last_of('/');
    // slash > 0 skips creating the root folder for a path such as "/x".
    if (slash != std::string::npos && slash > 0) {
        MakePrivateFolders(path_.substr(0, slash));
    }
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        // When the lock file cannot be opened, the result is reported as no other instance.
        return another_ = false;
    }
    int result = 0;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Only EWOULDBLOCK, meaning another process holds the lock, counts as another instance. Any
    // other flock error counts as none.
    another_ = result != 0 && errno == EWOULDBLOCK;
    return another_;
}

}  // namespace lexora
