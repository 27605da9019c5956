/*
 * Creates a folder chain by recursing up to the nearest existing ancestor, then making each
 * missing level with mode 0700.
 */
#include "linux/PrivateFiles.h"

#include <sys/stat.h>

#include <cerrno>

namespace lexora {

bool MakePrivateFolders(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolders(folder.substr(0, slash))) {
        return false;
    }
    // EEXIST also counts as success: another process made the folder meanwhile.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace lexora
