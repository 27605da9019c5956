#pragma once
// The program log's file on Windows: opened with FILE_APPEND_DATA only (every
// write lands at the end), never through a reparse point (a symbolic link or
// junction planted in its place is refused, not followed), shared for reading
// only while the program writes it.

#include "base/AppendFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lexora {

class AppendOnlyLogFile final : public AppendFile {
public:
    explicit AppendOnlyLogFile(void* handle) : handle_(handle) {}
    ~AppendOnlyLogFile() override;
    AppendOnlyLogFile(const AppendOnlyLogFile&) = delete;
    AppendOnlyLogFile& operator=(const AppendOnlyLogFile&) = delete;

    bool Append(std::string_view bytes) override;

private:
    void* handle_;
};

// A regular file over `rotateAt` bytes is first renamed `path`.1 (replacing an
// older one). nullptr when the file cannot be opened or is a reparse point.
std::unique_ptr<AppendFile> OpenLogFile(const std::string& path, std::uint64_t rotateAt);

}  // namespace lexora
