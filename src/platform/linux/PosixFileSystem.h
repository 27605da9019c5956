/*
 * Reads, checks and atomically writes files with POSIX calls, putting into effect the FileSystem
 * interface that the rest of the program uses.
 */
#pragma once

#include "base/FileSystem.h"

namespace lexora {

class PosixFileSystem final : public FileSystem {
public:
    std::optional<std::string> ReadFile(const std::string& path) const override;
    std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) const override;
    bool IsRegularFile(const std::string& path) const override;
    bool IsWritable(const std::string& path) const override;
    bool WriteFileAtomically(const std::string& path, std::string_view bytes) override;
};

}  // namespace lexora
