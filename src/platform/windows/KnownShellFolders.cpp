/*
 * Maps each special folder to a known-folder ID and asks the shell for its path, converted to
 * UTF-8. The quick launch folder is built on the roaming application-data path.
 */
#include "windows/KnownShellFolders.h"

#include "windows/WideText.h"
#include "windows/WindowsFiles.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace lexora {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id)
{
    wchar_t* path = nullptr;
    std::string folder;
    // KF_FLAG_DONT_VERIFY: the folder's name even when it does not exist yet.
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path != nullptr) {
        folder = Utf8FromWide(path);
    }
    ::CoTaskMemFree(path);
    // The size() > 3 test keeps a drive root such as "C:\" intact, while "D:\Data\" becomes
    // "D:\Data".
    while (folder.size() > 3 && folder.back() == '\\') {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

std::string KnownShellFolders::GetSpecialFolderPath(SpecialFolder folder) const
{
    switch (folder) {
    case SpecialFolder::Desktop:
        return KnownFolder(FOLDERID_Desktop);
    case SpecialFolder::Programs:
        return KnownFolder(FOLDERID_Programs);
    case SpecialFolder::AppData:
        return KnownFolder(FOLDERID_RoamingAppData);
    }
    return {};
}

std::string KnownShellFolders::QuickLaunchFolder() const
{
    const std::string appData = KnownFolder(FOLDERID_RoamingAppData);
    // A failed lookup gives an empty path rather than the bare relative suffix.
    return appData.empty() ? std::string() : appData + "\\Microsoft\\Internet Explorer\\Quick Launch";
}

}  // namespace lexora
