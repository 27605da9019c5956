#pragma once
// Small file helpers of the shared tables of cases, the same on every platform.

#include <filesystem>
#include <string>
#include <vector>

namespace lexora::contract {

// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
// `size` bytes of a fixed pattern that repeats rarely.
std::string PatternBytes(std::size_t size);

}  // namespace lexora::contract
