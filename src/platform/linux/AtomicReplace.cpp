/*
 * Replaces a file by writing a temporary sibling and renaming it over the target.
 */
#include "linux/AtomicReplace.h"

#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lexora {

bool ReplaceFileAtomically(const std::string& path, const std::string& temporaryPrefix, std::string_view bytes,
                           std::optional<mode_t> mode)
{
    std::string temporary;
    // The kernel applies the umask to 0666; an explicit mode is set afterwards.
    const int fd = CreateExclusiveFile(temporaryPrefix, mode ? 0600 : 0666, temporary);
    if (fd < 0) {
        return false;
    }
    const bool permitted = !mode || ::fchmod(fd, *mode) == 0;
    // The fsync comes before the rename, so the name never points at bytes not yet on disk. The
    // close result is checked because close can report a write error.
    const bool stored = permitted && WriteAllBytes(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!stored || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

}  // namespace lexora
