#pragma once
// File steps shared by the settings files and the autostart entry: private folders,
// and whole-file replacement that a crash cannot tear and a planted link cannot redirect.

#include <string>
#include <string_view>

namespace lexora {

// Creates the folder and any missing parents with mode 0700; existing ones stay as they are.
bool MakePrivateFolders(const std::string& folder);

// Writes `bytes` to a new temporary file "<temporaryPrefix>XXXXXX" (mode 0600, in the
// folder of `path`), syncs it and renames it over `path`. Readers see the old file
// or the new one. A link at `path` is replaced, never followed. False on any failure,
// leaving `path` as it was.
bool ReplaceFilePrivately(const std::string& path, const std::string& temporaryPrefix, std::string_view bytes);

}  // namespace lexora
