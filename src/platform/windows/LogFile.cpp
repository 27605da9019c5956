/*
 * Opens the program log for appending, first rotating an oversized regular file to path.1. It
 * refuses a path that is a directory or reparse point, before and after opening. The returned
 * AppendOnlyLogFile owns the handle and closes it when destroyed.
 */
#include "windows/LogFile.h"

#include "windows/WindowsFiles.h"

#include <windows.h>

namespace lexora {

AppendOnlyLogFile::~AppendOnlyLogFile()
{
    CloseHandle(handle_);
}

bool AppendOnlyLogFile::Append(std::string_view bytes)
{
    DWORD written = 0;
    // Success needs WriteFile to succeed with at least one byte written, so empty input always
    // reports failure.
    return WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written > 0;
}

std::unique_ptr<AppendFile> OpenLogFile(const std::string& path, std::uint64_t rotateAt)
{
    const std::wstring wide = WidePath(path);
    WIN32_FILE_ATTRIBUTE_DATA info{};
    // Only a regular file strictly larger than rotateAt is moved. With rotateAt 1048576, a
    // 1048577-byte log is renamed and the open below starts a fresh file.
    if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        ((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > rotateAt) {
        MoveFileExW(wide.c_str(), WidePath(path + ".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // Checked after the rename, so a directory or link already at the path is refused without
    // opening it.
    const DWORD before = GetFileAttributesW(wide.c_str());
    if (before != INVALID_FILE_ATTRIBUTES && (before & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        return nullptr;
    }
    // The reparse point itself, were one put there since, is what opens: it is then refused.
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    FILE_ATTRIBUTE_TAG_INFO opened{};
    // The attributes of the opened handle decide. A non-zero reparse tag, a reparse attribute or a
    // directory here means something else stands at the path, and the handle is closed.
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &opened, sizeof opened) ||
        (opened.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        opened.ReparseTag != 0) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<AppendOnlyLogFile>(file);
}

}  // namespace lexora
