#include "linux/SystemInstall.h"

#include "linux/PrivateFiles.h"
#include "linux/SettingsStack.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace lexora {

bool IsSystemInstall(const std::string& programFolder, const std::string& dpkgFileList)
{
    // With the process's effective ids, as the updater's replacement would be judged.
    if (::faccessat(AT_FDCWD, programFolder.c_str(), W_OK, AT_EACCESS) != 0) {
        return true;
    }
    // root may write anywhere; a file dpkg installed is still dpkg's to replace.
    std::ifstream list(dpkgFileList);
    const std::string program = programFolder + "/lexoradict";
    for (std::string line; std::getline(list, line);) {
        if (line == program) {
            return true;
        }
    }
    return false;
}

std::string UserDataFolder(const EnvironmentLookup& environment)
{
    return XdgBaseFolder(environment, "XDG_DATA_HOME", ".local/share") + "/lexoradict";
}

std::string HistoryFolderFor(const std::string& programFolder, const EnvironmentLookup& environment,
                             const std::string& dpkgFileList)
{
    if (!IsSystemInstall(programFolder, dpkgFileList)) {
        return programFolder;
    }
    const std::string folder = UserDataFolder(environment);
    MakePrivateFolders(folder);  // a failure shows as a history that is not saved
    return folder;
}

}  // namespace lexora
