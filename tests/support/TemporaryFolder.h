#pragma once
// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <filesystem>
#include <string>
#include <string_view>

namespace lexora::testing {

class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A whole file's bytes (empty when it cannot be read), and a file replaced by `bytes`.
std::string ReadAll(const std::filesystem::path& path);
void WriteAll(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lexora::testing
