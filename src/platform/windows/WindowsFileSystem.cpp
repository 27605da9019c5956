/*
 * Puts the FileSystem interface on the WindowsFiles helpers and keeps no state between calls.
 * Whole reads go through ReadRegularFile under a fixed size cap. Reads of a file's start check the
 * path first, then read in chunks. Writes build a new file under an exclusive sibling name, flush
 * and close it, then move it over the target.
 */
#include "windows/WindowsFileSystem.h"

#include "windows/WindowsFiles.h"

#include <windows.h>

#include <algorithm>

namespace lexora {
namespace {

// The program's own files are small; nothing larger is read whole.
constexpr std::size_t kReadLimit = 64 * 1024 * 1024;

}  // namespace

std::optional<std::string> WindowsFileSystem::ReadFile(const std::string& path) const
{
    // A file over kReadLimit gives nullopt, never a partial read.
    return ReadRegularFile(path, kReadLimit);
}

std::optional<std::string> WindowsFileSystem::ReadFileStart(const std::string& path, std::size_t limit) const
{
    if (!IsPlainFile(path)) {
        return std::nullopt;
    }
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, never the file it points to, if one
    // appears after the check above.
    FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    // Stops at the limit or at end of file. With limit 40000 the reads ask for 16384, 16384, then
    // 7232 bytes.
    while (bytes.size() < limit) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(sizeof buffer, limit - bytes.size()));
        // A read error discards the bytes already gathered.
        if (!::ReadFile(file.Get(), buffer, want, &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

bool WindowsFileSystem::IsRegularFile(const std::string& path) const
{
    return IsPlainFile(path);
}

bool WindowsFileSystem::IsWritable(const std::string& path) const
{
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing path counts as writable, so a new file can be written there.
        return true;  // nothing there to refuse a write
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return false;
    }
    // Opening for write tests the access rights; FILE_FLAG_BACKUP_SEMANTICS lets a folder open
    // too.
    FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Only a refusal of access means not writable; another error, such as a sharing violation,
    // still counts as writable.
    return file.IsOpen() || GetLastError() != ERROR_ACCESS_DENIED;
}

bool WindowsFileSystem::WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    std::string temporary;
    // The temporary name is the path plus ".new-" and six random characters, in the same folder as
    // the target.
    FileHandle file = CreateExclusiveFile(path + ".new-", temporary);
    if (!file.IsOpen()) {
        return false;
    }
    // The handle is closed before the move because CreateExclusiveFile opens it with no sharing.
    const bool written = WriteAllBytes(file.Get(), bytes) && FlushFileBuffers(file.Get()) && file.Close();
    if (!written || !MoveFileExW(WidePath(temporary).c_str(), WidePath(path).c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // A second Close does nothing when the first already ran.
        file.Close();
        DeleteFileW(WidePath(temporary).c_str());
        return false;
    }
    return true;
}

}  // namespace lexora
