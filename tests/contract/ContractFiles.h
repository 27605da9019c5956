#pragma once
// Files for the shared tables of cases, the same on every platform.

#include <filesystem>
#include <string>
#include <vector>

namespace lexora::contract {

// A fresh, empty folder in the system's temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string FileBytes(const std::filesystem::path& path);
void PutFile(const std::filesystem::path& path, const std::string& bytes);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);
// `size` bytes of a fixed pattern that repeats rarely.
std::string PatternBytes(std::size_t size);

}  // namespace lexora::contract
