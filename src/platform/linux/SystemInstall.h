#pragma once
// A program installed by the system's package manager (/usr/lib/lexoradict) lives in
// a folder that its user cannot write and that dpkg owns: the user's own files (the
// word history) go to the user's data folder, and updates come through the package
// manager, not the carried updater.

#include "settings/Registry.h"

#include <string>

namespace lexora {

inline constexpr const char* kDpkgFileList = "/var/lib/dpkg/info/lexoradict.list";

// True when the user may not write `programFolder`, or when `dpkgFileList` (the
// package's list of installed files) names the program in it.
bool IsSystemInstall(const std::string& programFolder, const std::string& dpkgFileList = kDpkgFileList);

// $XDG_DATA_HOME/lexoradict (default ~/.local/share/lexoradict).
std::string UserDataFolder(const EnvironmentLookup& environment);

// Where "history.dat" is kept: the program's folder, or for a system install the
// user's data folder (created, mode 0700, when missing).
std::string HistoryFolderFor(const std::string& programFolder, const EnvironmentLookup& environment,
                             const std::string& dpkgFileList = kDpkgFileList);

}  // namespace lexora
