/*
 * File helpers for writing a file beside its final name. CreateExclusiveFile makes a new name from
 * a prefix and six random characters, and WriteAllBytes fills it. SyncFolderOf flushes the folder
 * entry once the file has been renamed. RemoveStaleExclusiveFiles deletes old leftovers that match
 * the same prefix-plus-six naming. ReadRegularFile reads a whole regular file up to a size limit.
 */
#include "linux/ExclusiveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>
#include <random>

namespace lexora {

int CreateExclusiveFile(const std::string& prefix, mode_t mode, std::string& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // There is one engine per thread, seeded once, so concurrent callers share no state.
    thread_local std::mt19937 engine{std::random_device{}()};
    // The array holds 62 characters plus the terminator, so valid indices run from 0 to sizeof
    // minus 2. The terminator is never picked.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (int i = 0; i < 6; ++i) {
            name += kLetters[pick(engine)];
        }
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        // Only a name clash tries again. Any other failure, such as a missing folder or no
        // permission, returns -1 at once with errno set, and 100 clashes in a row also give -1.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool WriteAllBytes(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes counts as failure, so a stuck descriptor cannot make this loop
        // forever.
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> content;
    // The size is checked before reading, so an oversized file is never read. A file that is not
    // regular, or is too large, leaves content empty.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maxBytes) {
        std::string bytes;
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            // This catches a file that grew after fstat. For example, with maxBytes 100 and 60
            // bytes already read, a further read of 41 bytes gives nullopt.
            if (got < 0 || bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
                ::close(fd);
                return std::nullopt;
            }
            if (got == 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        content = std::move(bytes);
    }
    ::close(fd);
    return content;
}

std::string FolderOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "a/b.reg" gives "a", "/b.reg" gives "/", and "b.reg" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

void RemoveStaleExclusiveFiles(const std::string& prefix)
{
    constexpr std::time_t kStaleSeconds = 60;
    const std::size_t slash = prefix.rfind('/');
    // The folder keeps its trailing slash. "/x/t.tmp-" splits into folder "/x/" and name prefix
    // "t.tmp-", and a prefix with no slash searches ".".
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash + 1);
    const std::string namePrefix = prefix.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name(entry->d_name);
        struct stat info {};
        // The name must be exactly the prefix plus six characters. It must also be a regular file
        // (a link is not followed) and unmodified for over 60 seconds, so a file a live writer is
        // still filling is kept.
        if (name.size() == namePrefix.size() + 6 && name.starts_with(namePrefix) &&
            ::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && now - info.st_mtime > kStaleSeconds) {
            ::unlinkat(::dirfd(directory), entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

void SyncFolderOf(const std::string& path)
{
    // Failures are ignored, so syncing is best effort.
    const int folder = ::open(FolderOfPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

}  // namespace lexora
