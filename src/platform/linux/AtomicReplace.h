#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Writes `bytes` to a new temporary file "<temporaryPrefix>XXXXXX" (which must lie in
// the folder of `path`) with permissions `mode` (nullopt: 0666 less the process's
// umask, as any new file gets), syncs it and renames it over `path`,
// then syncs the folder. Readers see the old file or the new one, never a mix; a link
// at `path` is replaced, never followed. False on any failure, leaving `path` as it was.
bool ReplaceFileAtomically(const std::string& path, const std::string& temporaryPrefix, std::string_view bytes,
                           std::optional<mode_t> mode);

}  // namespace lexora
