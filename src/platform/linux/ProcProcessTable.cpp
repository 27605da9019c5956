#include "linux/ProcProcessTable.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

namespace lexora {
namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

std::optional<std::int64_t> ProcessIdOf(const char* name)
{
    std::int64_t id = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || id > 1'000'000'000) return std::nullopt;
        id = id * 10 + (*c - '0');
    }
    return id > 0 ? std::optional(id) : std::nullopt;
}

std::optional<std::string> ExecutableName(std::int64_t id)
{
    const std::string link = "/proc/" + std::to_string(id) + "/exe";
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return std::nullopt;  // a kernel thread, a zombie, or gone meanwhile
    }
    std::string path(target, static_cast<std::size_t>(length));
    if (path.ends_with(kDeletedMark)) {
        path.resize(path.size() - kDeletedMark.size());
    }
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

std::vector<ProcessEntry> ProcProcessTable::List() const
{
    std::vector<ProcessEntry> processes;
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
    if (!proc) {
        return processes;
    }
    const std::int64_t self = ::getpid();
    const uid_t user = ::getuid();
    while (const dirent* entry = ::readdir(proc.get())) {
        const std::optional<std::int64_t> id = ProcessIdOf(entry->d_name);
        if (!id || *id == self) continue;
        struct stat info {};
        if (::stat(("/proc/" + std::string(entry->d_name)).c_str(), &info) != 0 || info.st_uid != user) continue;
        if (std::optional<std::string> name = ExecutableName(*id)) {
            processes.push_back({*id, std::move(*name)});
        }
    }
    std::sort(processes.begin(), processes.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return processes;
}

bool ProcProcessTable::Terminate(std::int64_t processId)
{
    if (processId <= 1 || processId == ::getpid()) {
        return false;
    }
    return ::kill(static_cast<pid_t>(processId), SIGKILL) == 0;
}

}  // namespace lexora
