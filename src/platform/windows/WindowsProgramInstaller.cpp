#include "windows/WindowsProgramInstaller.h"

#include "windows/WindowsFiles.h"

namespace lexora {
namespace {

constexpr std::size_t kMaxProgramFile = 256 * 1024 * 1024;
constexpr const char* kBackupSuffix = ".previous";
constexpr const char* kBesidePrefix = ".lexoradict.new-";

// A new flushed file beside `path` holding `bytes`; its name, or empty.
std::string WriteBeside(const std::string& path, std::string_view bytes)
{
    std::string name;
    FileHandle file = CreateExclusiveFile(FolderOfPath(path) + "\\" + kBesidePrefix, name);
    if (!file.IsOpen()) {
        return {};
    }
    const bool stored = WriteAllBytes(file.Get(), bytes) && ::FlushFileBuffers(file.Get());
    if (!file.Close() || !stored) {
        ::DeleteFileW(WidePath(name).c_str());
        return {};
    }
    return name;
}

bool Move(const std::string& from, const std::string& to, DWORD flags = 0)
{
    return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), flags | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

bool ClearFileName(const std::string& path)
{
    bool plain = false;
    if (!PathExists(path, plain)) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND || ::GetLastError() == ERROR_PATH_NOT_FOUND;
    }
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if (::DeleteFileW(WidePath(path).c_str())) {
        return true;
    }
    // A running program's file cannot be deleted, but it can be renamed.
    std::string aside;
    {
        FileHandle reserved = CreateExclusiveFile(path + ".old-", aside);
        if (!reserved.IsOpen()) {
            return false;
        }
    }
    if (!Move(path, aside, MOVEFILE_REPLACE_EXISTING)) {
        ::DeleteFileW(WidePath(aside).c_str());
        return false;
    }
    // Needs the rights to write the machine's pending renames; without them the
    // file stays until someone removes it.
    ::MoveFileExW(WidePath(aside).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return true;
}

WindowsProgramInstaller::~WindowsProgramInstaller() { Discard(); }

bool WindowsProgramInstaller::Prepare(const std::string& downloadedPath, const std::string& installedPath)
{
    Discard();
    bool plain = false;
    if (PathExists(installedPath, plain)) {
        if (!plain) {
            return false;
        }
        hadPrevious_ = true;
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return false;
    } else {
        hadPrevious_ = false;
    }
    std::optional<std::string> bytes = ReadRegularFile(downloadedPath, kMaxProgramFile);
    if (!bytes) {
        return false;
    }
    // Copies left by an updater that was killed mid-way.
    RemoveStaleExclusiveFiles(FolderOfPath(installedPath) + "\\" + kBesidePrefix);
    prepared_ = WriteBeside(installedPath, *bytes);
    if (prepared_.empty()) {
        return false;
    }
    installed_ = installedPath;
    expected_ = std::move(*bytes);
    return true;
}

bool WindowsProgramInstaller::Install(const std::string& backup)
{
    if (!hadPrevious_) {
        return Move(prepared_, installed_);
    }
    if (!ClearFileName(backup)) {
        return false;
    }
    const std::wstring installed = WidePath(installed_);
    const std::wstring prepared = WidePath(prepared_);
    const std::wstring previous = WidePath(backup);
    if (::ReplaceFileW(installed.c_str(), prepared.c_str(), previous.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                       nullptr, nullptr)) {
        return true;
    }
    if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
        // The installed file went to the backup's name, the new one did not follow.
        Move(backup, installed_);
        return false;
    }
    // The installed file is in use (or the system's replacement refused it): rename
    // it to the backup's name, then move the new file in.
    if (!Move(installed_, backup)) {
        return false;
    }
    if (!Move(prepared_, installed_)) {
        Move(backup, installed_);
        return false;
    }
    return true;
}

bool WindowsProgramInstaller::Commit()
{
    if (prepared_.empty()) {
        return false;
    }
    const std::string backup = installed_ + kBackupSuffix;
    if (!Install(backup)) {
        Discard();
        return false;
    }
    prepared_.clear();
    if (ReadRegularFile(installed_, kMaxProgramFile) == expected_) {
        return true;
    }
    // The new file did not arrive intact: the previous one goes back in place.
    if (hadPrevious_) {
        if (const std::optional<std::string> previous = ReadRegularFile(backup, kMaxProgramFile)) {
            const std::string restored = WriteBeside(installed_, *previous);
            if (!restored.empty() && !Move(restored, installed_, MOVEFILE_REPLACE_EXISTING)) {
                ::DeleteFileW(WidePath(restored).c_str());
            }
        }
    }
    return false;
}

void WindowsProgramInstaller::Discard()
{
    if (!prepared_.empty()) {
        ::DeleteFileW(WidePath(prepared_).c_str());
        prepared_.clear();
    }
}

}  // namespace lexora
