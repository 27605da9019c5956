/*
 * Stores settings as one text file per hive. Reads load and parse the file without a lock. Every
 * write goes through ModifyHive: it takes an exclusive flock on "<hive>.lock" and clears leftover
 * temporaries. It then re-reads the file, applies the caller's change and replaces the file
 * atomically. A damaged file reads as empty and is renamed aside before the first write replaces
 * it. Each public method catches all exceptions and reports failure instead.
 */
#include "linux/FileRegistryBackend.h"

#include "linux/AtomicReplace.h"
#include "linux/PrivateFiles.h"
#include "linux/RegFileFormat.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace lexora {
namespace {

// This mode is used for the lock file. The hive file itself gets 0600 through
// ReplaceFileAtomically.
constexpr mode_t kFileMode = 0600;

// Closes its descriptor when the scope ends, so every early return in ModifyHive also drops the
// flock.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

private:
    int fd_;
};

std::string_view HiveName(RootKey root)
{
    switch (root) {
    case RootKey::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    }
    // An unknown RootKey value gives an empty name, which every caller treats as failure.
    return {};
}

// Missing means there is no file. Damaged means a link, a non-regular file or text that does not
// parse. Failed means an open, stat or read error.
enum class LoadState { Missing, Loaded, Damaged, Failed };

struct LoadedHive {
    // Stays Failed unless LoadHive sets it. In every state except Loaded, the hive stays
    // default-constructed, so a change then starts from an empty hive.
    LoadState state = LoadState::Failed;
    RegFileHive hive;
};

// Reads and parses a hive file. A symbolic link or anything but a regular file at
// the path counts as damaged: it is never followed.
LoadedHive LoadHive(const std::string& path)
{
    LoadedHive result;
    // O_NONBLOCK lets a FIFO at the path open without waiting, so the S_ISREG check below can
    // reject it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.Valid()) {
        // O_NOFOLLOW makes a symbolic link fail with ELOOP, which is why that error marks the file
        // as damaged.
        result.state = errno == ENOENT ? LoadState::Missing : errno == ELOOP ? LoadState::Damaged : LoadState::Failed;
        return result;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.state = LoadState::Damaged;
        return result;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(file.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return result;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    std::optional<RegFileHive> parsed = ParseRegFile(text);
    if (!parsed) {
        result.state = LoadState::Damaged;
        return result;
    }
    result.state = LoadState::Loaded;
    result.hive = std::move(*parsed);
    return result;
}

// Temporary files are only made under the lock, so any found while holding it
// were left by a writer that died before its rename.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name(entry->d_name);
        // Every name with the prefix is removed, whatever its age. This relies on the caller
        // holding the hive lock.
        if (name.substr(0, prefix.size()) == prefix) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two errors take the fallback. EEXIST and everything else return false with errno
    // kept for KeepAside.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // File systems without RENAME_NOREPLACE: a hard link also refuses an existing name.
    return ::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0;
}

// Moves a damaged hive file to "<path>.bad-<UTC time>[-n]" without replacing an earlier copy.
bool KeepAside(const std::string& path)
{
    // If gmtime_r fails, the stamp stays "unknown-time". The strftime output fits in the 32-byte
    // buffer.
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    char stamp[32] = "unknown-time";
    if (::gmtime_r(&now, &utc) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    }
    const std::string base = path + ".bad-" + stamp;
    // It tries "<base>", then "<base>-2" up to "<base>-1000". Only EEXIST moves on to the next
    // name.
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (RenameWithoutReplacing(path, candidate)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// One locked read-modify-write of a hive file. `change` edits the hive and says
// whether anything changed; when nothing did, the file is left untouched.
bool ModifyHive(const std::string& folder, RootKey root, const std::function<bool(RegFileHive&)>& change)
{
    const std::string_view hive = HiveName(root);
    // The folder is created before any lock exists, so even a first write has somewhere to put the
    // lock file.
    if (hive.empty() || !MakePrivateFolders(folder)) {
        return false;
    }
    const std::string stem = folder + "/" + std::string(hive);
    const std::string path = stem + ".reg";
    FileDescriptor lock(::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                               kFileMode));
    if (!lock.Valid()) {
        return false;
    }
    // This blocks until every other writer, in this or another process, has released the lock.
    // Only EINTR is retried.
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    const std::string temporaryPrefix = path + ".tmp-";
    // The directory scan sees bare file names, so the prefix here is the hive's file name without
    // the folder. The full temporaryPrefix goes to ReplaceFileAtomically.
    RemoveStaleTemporaries(folder, std::string(hive) + ".reg.tmp-");

    // The file is read only now, under the lock, so a write another process made while this one
    // waited is not lost.
    LoadedHive loaded = LoadHive(path);
    if (loaded.state == LoadState::Failed) {
        return false;
    }
    // False from the change means nothing changed, so the file is left as it was and the call
    // reports false.
    if (!change(loaded.hive)) {
        return false;
    }
    if (loaded.state == LoadState::Damaged && !KeepAside(path)) {
        return false;  // never overwrite a damaged file that could not be kept
    }
    return ReplaceFileAtomically(path, temporaryPrefix, FormatRegFile(loaded.hive, hive), 0600);
    // The lock is released when `lock` closes.
}

}  // namespace

// Trailing slashes are dropped but a lone "/" is kept, so "/a/b//" becomes "/a/b" and HivePath
// never gives a double slash.
FileRegistryBackend::FileRegistryBackend(std::string folder) : folder_(std::move(folder))
{
    while (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
}

std::string FileRegistryBackend::HivePath(RootKey root) const
{
    const std::string_view hive = HiveName(root);
    return hive.empty() ? std::string() : folder_ + "/" + std::string(hive) + ".reg";
}

RegistryQuery FileRegistryBackend::QueryValue(RootKey root, std::string_view key, std::string_view name,
                                              std::size_t bufferSize)
{
    RegistryQuery query;
    try {
        const std::string path = HivePath(root);
        if (path.empty()) {
            return query;
        }
        LoadedHive loaded = LoadHive(path);
        // A missing, damaged or unreadable file finds nothing, so the caller gets a
        // default-constructed query.
        const RegFileValue* value =
            loaded.state == LoadState::Loaded ? loaded.hive.FindValue(key, name) : nullptr;
        if (value == nullptr) {
            return query;
        }
        query.type = value->type;
        query.requiredSize = value->data.size();
        // When the buffer is too small, the type and required size are still filled in but no data
        // is copied. For example, a 10-byte value with bufferSize 8 gives MoreData and
        // requiredSize 10.
        if (query.requiredSize > bufferSize) {
            query.status = RegistryQuery::Status::MoreData;
            return query;
        }
        query.status = RegistryQuery::Status::Ok;
        query.data = value->data;
        return query;
    } catch (...) {
        return RegistryQuery{};
    }
}

bool FileRegistryBackend::SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                                   std::span<const std::uint8_t> data)
{
    try {
        return ModifyHive(folder_, root, [&](RegFileHive& hive) {
            hive.SetValue(key, name, type, {data.begin(), data.end()});
            // This always reports a change, so the file is rewritten even when the value was
            // already the same.
            return true;
        });
    } catch (...) {
        return false;
    }
}

bool FileRegistryBackend::DeleteValue(RootKey root, std::string_view key, std::string_view name)
{
    try {
        // Nothing to delete without a hive file; and nothing, not even the folder, is created.
        struct stat info {};
        const std::string path = HivePath(root);
        // Only a confirmed ENOENT stops here. Other lstat errors go on to ModifyHive, which
        // reports its own failure.
        if (path.empty() || (::lstat(path.c_str(), &info) != 0 && errno == ENOENT)) {
            return false;
        }
        // Whether the hive actually removed the value decides whether the file is rewritten and
        // what the call returns.
        return ModifyHive(folder_, root, [&](RegFileHive& hive) { return hive.DeleteValue(key, name); });
    } catch (...) {
        return false;
    }
}

}  // namespace lexora
