#include "linux/ProcProcessTable.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lexora {
namespace {

std::optional<pid_t> ProcessIdOf(const char* name)
{
    std::int64_t id = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || id > 1'000'000'000) return std::nullopt;
        id = id * 10 + (*c - '0');
    }
    return id > 1 ? std::optional(static_cast<pid_t>(id)) : std::nullopt;
}

// A descriptor of the process itself: it keeps naming that process, also once the
// process has ended and its id is given to another.
class ProcessHandle {
public:
    explicit ProcessHandle(pid_t id) : fd_(static_cast<int>(::syscall(SYS_pidfd_open, id, 0))) {}
    ~ProcessHandle()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool Kill() const { return ::syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0) == 0; }

private:
    int fd_;
};

// Whether the process with this id belongs to the user and runs the given file.
// /proc/<id>/exe leads to the running file itself, also when it was renamed or removed.
bool RunsProgramOfUser(pid_t id, const struct stat& program, uid_t user)
{
    const std::string folder = "/proc/" + std::to_string(id);
    struct stat process {};
    struct stat executable {};
    return ::stat(folder.c_str(), &process) == 0 && process.st_uid == user &&
           ::stat((folder + "/exe").c_str(), &executable) == 0 && executable.st_dev == program.st_dev &&
           executable.st_ino == program.st_ino;
}

}  // namespace

int ProcProcessTable::EndProgram(const std::string& programPath)
{
    struct stat program {};
    if (::stat(programPath.c_str(), &program) != 0 || !S_ISREG(program.st_mode)) {
        return 0;
    }
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
    if (!proc) {
        return 0;
    }
    const pid_t self = ::getpid();
    const uid_t user = ::getuid();
    int ended = 0;
    while (const dirent* entry = ::readdir(proc.get())) {
        const std::optional<pid_t> id = ProcessIdOf(entry->d_name);
        if (!id || *id == self) continue;
        // Held first, checked second: if the id has passed to another process by the
        // check, the signal goes to the held one, which has ended, and so to nobody.
        const ProcessHandle process(*id);
        if (process.IsOpen() && RunsProgramOfUser(*id, program, user) && process.Kill()) {
            ++ended;
        }
    }
    return ended;
}

}  // namespace lexora
