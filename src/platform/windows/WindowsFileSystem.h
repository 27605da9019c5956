#pragma once
// Whole-file access for the program's own small files on Windows: UTF-8 paths
// through the wide functions, reads of regular files only (no reparse point), and
// replacement through a new file beside the old one, flushed, then moved over it
// (MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).

#include "base/FileSystem.h"

namespace lexora {

class WindowsFileSystem final : public FileSystem {
public:
    std::optional<std::string> ReadFile(const std::string& path) const override;
    std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) const override;
    bool IsRegularFile(const std::string& path) const override;
    bool IsWritable(const std::string& path) const override;
    bool WriteFileAtomically(const std::string& path, std::string_view bytes) override;
};

}  // namespace lexora
