#pragma once
// The program log's file: opened to append (O_APPEND: every write lands at the
// end), mode 0600, never through a symbolic link (O_NOFOLLOW), so a link planted
// in its place cannot aim the log at another of the user's files.

#include "base/AppendFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lexora {

class AppendOnlyLogFile final : public AppendFile {
public:
    explicit AppendOnlyLogFile(int fd) : fd_(fd) {}
    ~AppendOnlyLogFile() override;
    AppendOnlyLogFile(const AppendOnlyLogFile&) = delete;
    AppendOnlyLogFile& operator=(const AppendOnlyLogFile&) = delete;

    bool Append(std::string_view bytes) override;

private:
    int fd_;
};

// A regular file over `rotateAt` bytes is renamed `path`.1 first (a link is left
// alone, and then refused). nullptr when the file cannot be opened.
std::unique_ptr<AppendFile> OpenLogFile(const std::string& path, std::uint64_t rotateAt);

}  // namespace lexora
