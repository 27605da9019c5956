#pragma once
// Small file steps of the Windows backends: UTF-8 paths to the wide form the
// system takes, new files created exclusively, whole reads and writes of files
// that are no reparse point (link or junction).

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// A UTF-8 path in the system's wide form, "/" turned into "\".
std::wstring WidePath(std::string_view path);

// Closes the handle when it goes.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE Get() const { return handle_; }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // False when the system reports an error while closing.
    bool Close();

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Creates "<prefix>" plus six random letters or digits (CREATE_NEW: never an
// existing file or link) for writing; the file's UTF-8 name goes to `name`.
FileHandle CreateExclusiveFile(const std::string& prefix, std::string& name);

// Writes all of `bytes`; false on an error.
bool WriteAllBytes(HANDLE file, std::string_view bytes);

// The whole content of a regular file that is no reparse point; nullopt when it
// cannot be read or is larger than `maxBytes`.
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes);

// A regular file (no folder, no reparse point) at `path`.
bool IsPlainFile(const std::string& path);
// Anything at `path`; sets `isPlain` to whether it is a regular file (no folder,
// no reparse point).
bool PathExists(const std::string& path, bool& isPlain);

// The folder part of a path with "/" or "\" separators ("." when there is none).
std::string FolderOfPath(const std::string& path);

// Removes files "<prefix>XXXXXX" (as CreateExclusiveFile names them) last written
// more than a minute ago: left by a writer that died before its rename.
void RemoveStaleExclusiveFiles(const std::string& prefix);

}  // namespace lexora
