/*
 * Gives the Windows backends their file steps. UTF-8 paths become wide paths with backslashes, and
 * FileHandle owns one HANDLE and closes it once. The free functions create exclusively named
 * files, write and read whole contents in chunks of at most 1 MiB, classify paths, and sweep old
 * temporary files. CreateExclusiveFile and RemoveStaleExclusiveFiles share one naming rule, prefix
 * plus six characters, so a sweep matches exactly the names a create may leave.
 */
#include "windows/WindowsFiles.h"

#include "windows/WideText.h"

#include <random>

namespace lexora {

std::wstring WidePath(std::string_view path)
{
    std::wstring wide = WideFromUtf8(path);
    for (wchar_t& c : wide) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    return wide;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept
{
    // The self-check keeps Close from shutting the handle that is about to be kept.
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
}

bool FileHandle::Close()
{
    // Closing a handle that is already closed does nothing and reports success.
    if (!IsOpen()) {
        return true;
    }
    const bool closed = ::CloseHandle(handle_) != 0;
    // The handle is cleared even when CloseHandle fails, so the destructor never closes it again.
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
}

FileHandle CreateExclusiveFile(const std::string& prefix, std::string& name)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // sizeof kLetters counts the closing NUL, so the highest index is sizeof minus 2: 61, the last
    // of the 62 characters.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i) {
            candidate += kLetters[pick(random)];
        }
        // CREATE_NEW fails on any existing name, and share mode 0 keeps other openers out while
        // this handle lives.
        HANDLE file = ::CreateFileW(WidePath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            name = std::move(candidate);
            return FileHandle(file);
        }
        // Only a name clash retries; any other error, such as a missing folder or denied access,
        // ends the attempts at once.
        if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    // On failure the handle is not open and `name` is left unchanged.
    return {};
}

bool WriteAllBytes(HANDLE file, std::string_view bytes)
{
    while (!bytes.empty()) {
        // One call writes at most 1 MiB, which keeps the count within a DWORD.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        // A write that reports zero bytes counts as failure, so the loop cannot spin forever.
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool PathExists(const std::string& path, bool& isPlain)
{
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        isPlain = false;
        return false;
    }
    isPlain = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    return true;
}

bool IsPlainFile(const std::string& path)
{
    bool plain = false;
    return PathExists(path, plain) && plain;
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, which the check below refuses.
    FileHandle file(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    // The 64-bit size comes from its two halves, so files over 4 GiB compare correctly with
    // maxBytes.
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    if (size > maxBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        DWORD read = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 20));
        // A zero-byte read before the measured size is reached means the file shrank, and the read
        // fails.
        if (!::ReadFile(file.Get(), bytes.data() + got, chunk, &read, nullptr) || read == 0) {
            return std::nullopt;
        }
        got += read;
    }
    // A file that grew while it was read is no longer the one measured.
    char extra = 0;
    DWORD more = 0;
    // A probe for one byte past the measured end must return nothing.
    if (!::ReadFile(file.Get(), &extra, 1, &more, nullptr) || more != 0) {
        return std::nullopt;
    }
    return bytes;
}

std::string FolderOfPath(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) {
        return ".";
    }
    // "dir\a" gives "dir", and "/a" gives "/" because a root separator is kept. "C:\a" gives "C:".
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

void RemoveStaleExclusiveFiles(const std::string& prefix)
{
    constexpr std::uint64_t kStaleTicks = 60ULL * 10'000'000ULL;  // a minute in 100 ns steps
    const std::string folder = FolderOfPath(prefix);
    const std::size_t separator = prefix.find_last_of("/\\");
    // Keeps only the name part of the prefix: "C:\d\f.new-" gives "f.new-".
    const std::wstring namePrefix = WidePath(prefix.substr(separator == std::string::npos ? 0 : separator + 1));
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((WidePath(prefix) + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    FILETIME nowTime{};
    ::GetSystemTimeAsFileTime(&nowTime);
    const std::uint64_t now = (std::uint64_t{nowTime.dwHighDateTime} << 32) | nowTime.dwLowDateTime;
    do {
        const std::wstring_view name(found.cFileName);
        const std::uint64_t written =
            (std::uint64_t{found.ftLastWriteTime.dwHighDateTime} << 32) | found.ftLastWriteTime.dwLowDateTime;
        // Only names exactly six characters longer than the prefix match, as CreateExclusiveFile
        // makes them. The now > written test keeps a future timestamp from wrapping the
        // subtraction.
        if (name.size() == namePrefix.size() + 6 && name.starts_with(namePrefix) &&
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
            now > written && now - written > kStaleTicks) {
            ::DeleteFileW((WidePath(folder) + L"\\" + std::wstring(name)).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

}  // namespace lexora
