/*
 * Reads, writes and deletes single registry values under the current-user or local-machine root.
 * Each call opens its key (or, for writes, creates it) through an OpenKey that closes it on
 * return, and converts names from UTF-8 to UTF-16. Text values are stored as UTF-16 and handed
 * back as UTF-8; other types pass through as their bytes. QueryValue reads the whole value first
 * and only then compares its converted size with the caller's buffer.
 */
#include "windows/WindowsRegistryBackend.h"

#include "windows/WideText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace lexora {
namespace {

// Any RootKey other than the two listed gives nullptr, which makes Open and Create fail before the
// registry is called.
HKEY RootHandle(RootKey root)
{
    switch (root) {
    case RootKey::CurrentUser: return HKEY_CURRENT_USER;
    case RootKey::LocalMachine: return HKEY_LOCAL_MACHINE;
    }
    return nullptr;
}

// Only these three types are converted between UTF-8 and UTF-16; every other type passes through
// as its bytes.
bool IsTextType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Owns one open key handle: the destructor closes it, and copying is deleted so that the handle is
// closed only once.
class OpenKey {
public:
    OpenKey() = default;
    ~OpenKey()
    {
        if (handle_ != nullptr) ::RegCloseKey(handle_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    bool Open(RootKey root, std::string_view key, REGSAM access)
    {
        const HKEY parent = RootHandle(root);
        return parent != nullptr &&
               ::RegOpenKeyExW(parent, WideFromUtf8(key).c_str(), 0, access, &handle_) == ERROR_SUCCESS;
    }
    bool Create(RootKey root, std::string_view key, REGSAM access)
    {
        const HKEY parent = RootHandle(root);
        return parent != nullptr && ::RegCreateKeyExW(parent, WideFromUtf8(key).c_str(), 0, nullptr,
                                                      REG_OPTION_NON_VOLATILE, access, nullptr, &handle_,
                                                      nullptr) == ERROR_SUCCESS;
    }
    HKEY Handle() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

// The stored data whole: the buffer grows to the size the registry reports as long
// as it answers ERROR_MORE_DATA (another program may make the value longer meanwhile).
bool ReadStoredValue(HKEY key, const std::wstring& name, DWORD& type, std::vector<std::uint8_t>& data)
{
    data.resize(1024);
    for (;;) {
        DWORD size = static_cast<DWORD>(data.size());
        const LONG result = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (result == ERROR_MORE_DATA) {
            // Doubling covers a reported size that is already stale by the next call: from 1024
            // the buffer goes to at least 2048.
            data.resize(std::max<std::size_t>(size, data.size() * 2));
            continue;
        }
        if (result != ERROR_SUCCESS) return false;
        // Trimmed to the bytes actually written, which may be fewer than the buffer holds.
        data.resize(size);
        return true;
    }
}

std::vector<std::uint8_t> Utf8Bytes(const std::vector<std::uint8_t>& utf16)
{
    // An odd trailing byte is dropped: 9 bytes give 4 wide characters.
    std::wstring wide(utf16.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), utf16.data(), wide.size() * sizeof(wchar_t));
    const std::string utf8 = Utf8FromWide(wide);
    return {utf8.begin(), utf8.end()};
}

std::vector<std::uint8_t> Utf16Bytes(std::span<const std::uint8_t> utf8)
{
    const std::wstring wide =
        WideFromUtf8(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
    std::vector<std::uint8_t> bytes(wide.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), wide.data(), bytes.size());
    return bytes;
}

}  // namespace

RegistryQuery WindowsRegistryBackend::QueryValue(RootKey root, std::string_view key, std::string_view name,
                                                 std::size_t bufferSize)
{
    RegistryQuery query;
    OpenKey opened;
    if (!opened.Open(root, key, KEY_READ)) {
        return query;
    }
    DWORD type = REG_NONE;
    std::vector<std::uint8_t> stored;
    if (!ReadStoredValue(opened.Handle(), WideFromUtf8(name), type, stored)) {
        return query;
    }
    query.type = type;
    std::vector<std::uint8_t> data = IsTextType(type) ? Utf8Bytes(stored) : std::move(stored);
    // The size is counted after conversion. A value of just four CJK characters takes 8 bytes in
    // the registry but 12 in UTF-8, so a bufferSize of 10 gives MoreData with requiredSize 12 and
    // no data.
    query.requiredSize = data.size();
    if (query.requiredSize > bufferSize) {
        query.status = RegistryQuery::Status::MoreData;
        return query;
    }
    query.status = RegistryQuery::Status::Ok;
    query.data = std::move(data);
    return query;
}

bool WindowsRegistryBackend::SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                                      std::span<const std::uint8_t> data)
{
    OpenKey opened;
    // Create, not Open: a missing key is made on the first write.
    if (!opened.Create(root, key, KEY_SET_VALUE)) {
        return false;
    }
    const std::vector<std::uint8_t> stored =
        IsTextType(type) ? Utf16Bytes(data) : std::vector<std::uint8_t>(data.begin(), data.end());
    const BYTE none = 0;  // a value of no bytes still needs a place to point at
    return ::RegSetValueExW(opened.Handle(), WideFromUtf8(name).c_str(), 0, type,
                            stored.empty() ? &none : stored.data(), static_cast<DWORD>(stored.size())) == ERROR_SUCCESS;
}

bool WindowsRegistryBackend::DeleteValue(RootKey root, std::string_view key, std::string_view name)
{
    OpenKey opened;
    // Open only, so deleting from a key that does not exist creates nothing and returns false; a
    // missing value also returns false.
    return opened.Open(root, key, KEY_SET_VALUE) &&
           ::RegDeleteValueW(opened.Handle(), WideFromUtf8(name).c_str()) == ERROR_SUCCESS;
}

}  // namespace lexora
