#pragma once
// Folders only the user can enter, for the settings files and the autostart entry.

#include <string>

namespace lexora {

// Creates the folder and any missing parents with mode 0700; existing ones stay as they are.
bool MakePrivateFolders(const std::string& folder);

}  // namespace lexora
