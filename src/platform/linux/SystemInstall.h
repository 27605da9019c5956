#pragma once
// A program installed by the system's package manager (/usr/lib/lexoradict) lives in
// a folder that its user cannot write and that the package manager owns: the user's
// own files (the word history) go to the user's data folder, and updates come through
// the package manager, not the carried updater.

#include "settings/Registry.h"

#include <string>

namespace lexora {

// True when the user may not write `programFolder`, or when it lies in /usr outside
// /usr/local: the system's packages own that tree, even where root could write it.
bool IsSystemInstall(const std::string& programFolder);

// $XDG_DATA_HOME/lexoradict (default ~/.local/share/lexoradict).
std::string UserDataFolder(const EnvironmentLookup& environment);

// Where "history.dat" is kept: the program's folder, or for a system install
// (IsSystemInstall) the user's data folder (created, mode 0700, when missing).
std::string HistoryFolderFor(const std::string& programFolder, bool systemInstall,
                             const EnvironmentLookup& environment);

}  // namespace lexora
