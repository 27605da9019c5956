#include "linux/SystemInstall.h"

#include "linux/PrivateFiles.h"
#include "linux/SettingsStack.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace lexora {

bool IsSystemInstall(const std::string& programFolder)
{
    const std::string_view folder(programFolder);
    if (folder.starts_with("/usr/") && !folder.starts_with("/usr/local/") && folder != "/usr/local") {
        return true;
    }
    // With the process's effective ids, as the updater's replacement would be judged.
    return ::faccessat(AT_FDCWD, programFolder.c_str(), W_OK, AT_EACCESS) != 0;
}

std::string UserDataFolder(const EnvironmentLookup& environment)
{
    return XdgBaseFolder(environment, "XDG_DATA_HOME", ".local/share") + "/lexoradict";
}

std::string HistoryFolderFor(const std::string& programFolder, bool systemInstall,
                             const EnvironmentLookup& environment)
{
    if (!systemInstall) {
        return programFolder;
    }
    const std::string folder = UserDataFolder(environment);
    MakePrivateFolders(folder);  // a failure shows as a history that is not saved
    return folder;
}

}  // namespace lexora
