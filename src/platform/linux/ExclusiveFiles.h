#pragma once
// Small file steps of the updates: new files created exclusively and never through
// a link, whole writes, durable renames.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Creates "<prefix>" plus six random letters or digits with O_EXCL and O_NOFOLLOW,
// mode `mode` (less the umask); returns the descriptor (close-on-exec) or -1.
int CreateExclusiveFile(const std::string& prefix, mode_t mode, std::string& name);

// Writes all of `bytes`, retrying short writes; false on an error.
bool WriteAllBytes(int fd, std::string_view bytes);

// The whole content of a regular file, not through a link; nullopt when it cannot
// be read or is larger than `maxBytes`.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

std::string FolderOfPath(const std::string& path);

// Removes files "<prefix>XXXXXX" (as CreateExclusiveFile names them) older than a
// minute: such a file was left by a writer that died before its rename (a write
// takes milliseconds); without this every crash would leave one more file for good.
void RemoveStaleExclusiveFiles(const std::string& prefix);

// Makes a rename in the path's folder durable.
void SyncFolderOf(const std::string& path);

}  // namespace lexora
