/*
 * Works out where the running program lives, whether that counts as a system install, and so where
 * the user's files go. RunningProgramFolder reads the executable's path. IsSystemInstall compares
 * the program folder with the Program Files known folders through IsInsideFolder, and otherwise
 * probes whether a file can be created there. HistoryFolderFor then picks the program folder or
 * UserLocalFolder.
 */
#include "windows/ProgramPlace.h"

#include "windows/WideText.h"
#include "windows/WindowsFiles.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

namespace lexora {
namespace {

std::string KnownFolder(const KNOWNFOLDERID& id)
{
    PWSTR path = nullptr;
    std::string folder;
    // KF_FLAG_DONT_VERIFY returns the path without checking that the folder exists, and any
    // failure leaves the result empty.
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path != nullptr) {
        folder = Utf8FromWide(path);
    }
    // CoTaskMemFree accepts null, so the path is freed on both branches.
    CoTaskMemFree(path);
    return folder;
}

std::wstring Comparable(const std::string& path)
{
    std::wstring wide = WidePath(path);
    // The loop keeps a root such as "C:\" whole, and upper-casing makes the later comparison
    // ignore case.
    while (wide.size() > 3 && wide.back() == L'\\') {
        wide.pop_back();
    }
    if (!wide.empty()) {
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    }
    return wide;
}

// The user may make a file in `folder` (and it is gone again).
bool IsWritableFolder(const std::string& folder)
{
    std::string name;
    FileHandle probe = CreateExclusiveFile(folder + "\\.lexoradict-write-", name);
    if (!probe.IsOpen()) {
        return false;
    }
    probe.Close();
    DeleteFileW(WidePath(name).c_str());
    return true;
}

}  // namespace

std::string RunningProgramFolder()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return FolderOfPath(Utf8FromWide(std::wstring_view(path.data(), length)));
        }
        path.resize(path.size() * 2);
    }
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    const std::wstring inner = Comparable(path);
    const std::wstring outer = Comparable(folder);
    if (outer.empty() || inner.size() < outer.size() || inner.compare(0, outer.size(), outer) != 0) {
        return false;
    }
    // The prefix must end at a separator: "C:\PROGRAM FILES EXTRA" starts with "C:\PROGRAM FILES",
    // but the next character is a space. An outer path that ends in "\", such as "C:\", matches at
    // once.
    return inner.size() == outer.size() || outer.back() == L'\\' || inner[outer.size()] == L'\\';
}

bool IsSystemInstall(const std::string& programFolder)
{
    for (const KNOWNFOLDERID* id : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64}) {
        const std::string programFiles = KnownFolder(*id);
        if (!programFiles.empty() && IsInsideFolder(programFolder, programFiles)) {
            return true;
        }
    }
    // Outside Program Files, a folder where the user cannot create a file also counts as a system
    // install.
    return !IsWritableFolder(programFolder);
}

std::string HistoryFolderFor(const std::string& programFolder, bool systemInstall,
                             const EnvironmentLookup& environment)
{
    return systemInstall ? UserLocalFolder(environment) : programFolder;
}

std::string UserLocalFolder(const EnvironmentLookup& environment)
{
    std::string base = environment ? environment("LOCALAPPDATA").value_or(std::string()) : std::string();
    if (base.empty()) {
        base = KnownFolder(FOLDERID_LocalAppData);
    }
    const std::string folder = base + "\\lexoradict";
    // Any failure, including a folder that already exists, is ignored, and the path is returned
    // either way.
    CreateDirectoryW(WidePath(folder).c_str(), nullptr);
    return folder;
}

}  // namespace lexora
