/*
 * File helpers for the contract tests. FolderEntries sorts the names so comparisons do not depend
 * on directory order, and PatternBytes makes repeatable file content.
 */
#include "ContractFiles.h"

#include <algorithm>

namespace lexora::contract {

std::vector<std::string> FolderEntries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    // A folder that cannot be opened makes the iterator throw filesystem_error.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string PatternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    // Byte i is the low 8 bits of (i * 7919) >> 3. For i = 1 that is 989, which is stored as 221.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

}  // namespace lexora::contract
