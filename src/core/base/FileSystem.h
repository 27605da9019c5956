#pragma once
// Whole-file access for the program's own small files (history, branding file).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The file's bytes; nullopt when it is missing, not a regular file or unreadable.
    virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
    // At most `limit` bytes from the start of the file, for files that may be huge
    // or endless; nullopt as for ReadFile.
    virtual std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit) const
    {
        std::optional<std::string> bytes = ReadFile(path);
        if (bytes && bytes->size() > limit) {
            bytes->resize(limit);
        }
        return bytes;
    }
    virtual bool IsRegularFile(const std::string& path) const = 0;
    // False when the file exists and the user may not write to it (made read-only).
    virtual bool IsWritable(const std::string& path) const = 0;
    // Replaces the file in one step: readers see the old bytes or the new ones,
    // never a mix, and a crash or full disk leaves the old file as it was.
    // False when the new bytes could not be stored.
    virtual bool WriteFileAtomically(const std::string& path, std::string_view bytes) = 0;
};

}  // namespace lexora
