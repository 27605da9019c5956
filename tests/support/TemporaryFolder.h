#pragma once
// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <filesystem>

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

}  // namespace lexora::testing
