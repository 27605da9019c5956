#pragma once
// The program's folder and whether it is installed for the whole system, on
// Windows: the folder of the running executable (GetModuleFileNameW); a program
// under Program Files (either of them), or in a folder its user may not write,
// is the system's, and its user's own files go to the user's local application
// data ("%LOCALAPPDATA%\lexoradict").

#include "settings/Registry.h"

#include <string>

namespace lexora {

// The running executable's folder, without a trailing "\"; empty when the system does not say.
std::string RunningProgramFolder();

// Whether `path` is `folder` or lies inside it (case as the file system ignores it;
// "\" and "/" alike). "C:\Program Files Extra" is not inside "C:\Program Files".
bool IsInsideFolder(const std::string& path, const std::string& folder);

// Under Program Files, or not writable for the user.
bool IsSystemInstall(const std::string& programFolder);

// The user's own folder of the program, "%LOCALAPPDATA%\lexoradict" (made when
// missing; the local application data folder is the user's alone).
std::string UserLocalFolder(const EnvironmentLookup& environment);

// Where "history.dat" is kept: the program's folder, or for a system install the
// user's local application data folder "lexoradict" (made when missing).
std::string HistoryFolderFor(const std::string& programFolder, bool systemInstall,
                             const EnvironmentLookup& environment);

}  // namespace lexora
