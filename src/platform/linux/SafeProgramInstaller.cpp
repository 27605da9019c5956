/*
 * Installs a downloaded program file in place of the installed one through a prepared file written
 * beside it. Prepare checks the installed path, reads the download and writes it to a new
 * exclusive file with the target's mode. Commit keeps a ".previous" backup, renames the prepared
 * file over the target, and reads it back against expected_. If the read-back differs, Commit
 * writes the backup's bytes back into place. Discard, which the destructor also calls, removes a
 * prepared file that was never committed.
 */
#include "linux/SafeProgramInstaller.h"

#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lexora {
namespace {

constexpr std::size_t kMaxProgramFile = 256 * 1024 * 1024;
constexpr const char* kBackupSuffix = ".previous";

constexpr const char* kBesidePrefix = ".lexoradict.new-";

// A new file beside `path` holding `bytes` with `mode`, flushed; its name, or empty.
std::string WriteBeside(const std::string& path, std::string_view bytes, mode_t mode)
{
    std::string name;
    // The file is created with mode 0600 and receives its final mode only after all bytes are
    // written.
    const int fd = CreateExclusiveFile(FolderOfPath(path) + "/" + kBesidePrefix, 0600, name);
    if (fd < 0) {
        return {};
    }
    const bool stored = WriteAllBytes(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // The close result is checked as well, since a write error can first surface there. On any
    // failure the partial file is unlinked.
    if (::close(fd) != 0 || !stored) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

// `target` becomes a second name of the file at `source`, or a copy of it.
bool KeepCopy(const std::string& source, const std::string& target)
{
    // The old target is removed first, because link fails when the target name already exists.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
        return false;
    }
    if (::link(source.c_str(), target.c_str()) == 0) {
        return true;
    }
    // The copy path is taken when the hard link fails. It copies the bytes and the permission
    // bits, then renames the copy into place.
    struct stat info {};
    const std::optional<std::string> bytes = ReadRegularFile(source, kMaxProgramFile);
    if (!bytes || ::stat(source.c_str(), &info) != 0) {
        return false;
    }
    const std::string copy = WriteBeside(target, *bytes, info.st_mode & 07777);
    if (copy.empty()) {
        return false;
    }
    if (::rename(copy.c_str(), target.c_str()) != 0) {
        ::unlink(copy.c_str());
        return false;
    }
    return true;
}

}  // namespace

SafeProgramInstaller::~SafeProgramInstaller() { Discard(); }

bool SafeProgramInstaller::Prepare(const std::string& downloadedPath, const std::string& installedPath)
{
    // Calling Prepare again drops any earlier prepared file.
    Discard();
    mode_t mode = 0755;
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the S_ISREG check.
    if (::lstat(installedPath.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return false;
        }
        // The installed file's permission bits are kept with the owner's execute bit added. With
        // no installed file, the mode is 0755.
        mode = (info.st_mode & 07777) | S_IXUSR;
        hadPrevious_ = true;
    } else if (errno != ENOENT) {
        return false;
    } else {
        hadPrevious_ = false;
    }
    std::optional<std::string> bytes = ReadRegularFile(downloadedPath, kMaxProgramFile);
    if (!bytes) {
        return false;
    }
    // Copies left by an updater that was killed mid-way.
    RemoveStaleExclusiveFiles(FolderOfPath(installedPath) + "/" + kBesidePrefix);
    prepared_ = WriteBeside(installedPath, *bytes, mode);
    if (prepared_.empty()) {
        return false;
    }
    installed_ = installedPath;
    expected_ = std::move(*bytes);
    return true;
}

bool SafeProgramInstaller::Commit()
{
    if (prepared_.empty()) {
        return false;
    }
    const std::string backup = installed_ + kBackupSuffix;
    // Without a backup there would be nothing to restore when the read-back fails, so a failed
    // backup aborts before the rename.
    if (hadPrevious_ && !KeepCopy(installed_, backup)) {
        Discard();
        return false;
    }
    if (::rename(prepared_.c_str(), installed_.c_str()) != 0) {
        Discard();
        return false;
    }
    // After the rename the prepared name no longer refers to a file, so clearing it keeps Discard
    // from touching that name.
    prepared_.clear();
    SyncFolderOf(installed_);
    // Returns true only when the installed file reads back as exactly the downloaded bytes.
    if (ReadRegularFile(installed_, kMaxProgramFile) == expected_) {
        return true;
    }
    // The new file did not arrive intact: the previous one goes back in place.
    if (hadPrevious_) {
        struct stat info {};
        const std::optional<std::string> previous = ReadRegularFile(backup, kMaxProgramFile);
        if (previous && ::stat(backup.c_str(), &info) == 0) {
            const std::string restored = WriteBeside(installed_, *previous, info.st_mode & 07777);
            if (!restored.empty() && ::rename(restored.c_str(), installed_.c_str()) != 0) {
                ::unlink(restored.c_str());
            }
            SyncFolderOf(installed_);
        }
    }
    // False even after a successful restore, since the new program was not installed.
    return false;
}

void SafeProgramInstaller::Discard()
{
    if (!prepared_.empty()) {
        ::unlink(prepared_.c_str());
        prepared_.clear();
    }
}

}  // namespace lexora
