/*
 * Finds or makes a temporary folder that only the current user can reach, and writes updater files
 * into it. The user's SID is read from the process token and turned into a descriptor that makes
 * the user owner and sole grantee. CreatePrivateFolder makes folders with that descriptor, and
 * IsOwnPrivateFolder checks an existing folder's owner and access entries against the same user.
 * PrivateTemporaryFolder tries the fixed name under the temporary base first, then up to 100
 * random names. The updater store writes an executable to a new file beside the target and then
 * moves that file over the target.
 */
#include "windows/PrivateTemporaryFolder.h"

#include "windows/WideText.h"
#include "windows/WindowsFiles.h"

#include <aclapi.h>
#include <sddl.h>

#include <cctype>
#include <memory>
#include <random>
#include <vector>

namespace lexora {
namespace {

// The current user's SID, in the buffer that holds the token's user record.
struct UserSid {
    // Holds the TOKEN_USER record as raw bytes, because its size is known only after asking the
    // token. The SID it points to lies inside this buffer, so a pointer from Get lives only as
    // long as the record.
    std::vector<unsigned char> record;
    PSID Get() const
    {
        // An empty record means the SID could not be read, and callers treat the null result as
        // failure.
        return record.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(record.data())->User.Sid;
    }
};

UserSid CurrentUser()
{
    UserSid user;
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return user;
    }
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.record.resize(size);
    // When the size query failed, size stays 0 and the record ends empty; any failure of the
    // second call empties it too.
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.record.data(), size, &size)) {
        user.record.clear();
    }
    ::CloseHandle(token);
    return user;
}

struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// Owner: the user; access: the user alone, full control, passed on to everything
// created inside; nothing inherited from the folder above.
std::unique_ptr<void, LocalFreer> UserOnlyDescriptor(const UserSid& user)
{
    wchar_t* sidText = nullptr;
    if (user.Get() == nullptr || !::ConvertSidToStringSidW(user.Get(), &sidText)) {
        return nullptr;
    }
    // For a SID S-1-5-21-1-2-3-1001 this gives
    // "O:S-1-5-21-1-2-3-1001D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001)". That sets the owner, then a
    // protected list (P, nothing inherited from the parent) with one full-access allow entry (FA)
    // that files and subfolders inherit (OICI).
    const std::wstring sddl = std::wstring(L"O:") + sidText + L"D:P(A;OICI;FA;;;" + sidText + L")";
    ::LocalFree(sidText);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                 nullptr)) {
        return nullptr;
    }
    // The descriptor comes from LocalAlloc, so LocalFreer releases it.
    return std::unique_ptr<void, LocalFreer>(descriptor);
}

// Creates the folder with the user-only access list; false when it exists already
// or cannot be made (the error stays in GetLastError).
bool CreatePrivateFolder(const std::string& folder)
{
    const UserSid user = CurrentUser();
    const std::unique_ptr<void, LocalFreer> descriptor = UserOnlyDescriptor(user);
    if (!descriptor) {
        ::SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.get(), FALSE};
    return ::CreateDirectoryW(WidePath(folder).c_str(), &attributes) != 0;
}

// Grantees whose access to the folder takes nothing from its privacy: the user,
// and the system and its administrators, who can take any file anyway.
bool IsTrustedGrantee(PSID grantee, PSID user)
{
    if (::EqualSid(grantee, user)) {
        return true;
    }
    for (const WELL_KNOWN_SID_TYPE trusted : {WinLocalSystemSid, WinBuiltinAdministratorsSid}) {
        BYTE sid[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof sid;
        // If CreateWellKnownSid fails, that SID is skipped and does not match.
        if (::CreateWellKnownSid(trusted, nullptr, sid, &size) && ::EqualSid(grantee, sid)) {
            return true;
        }
    }
    return false;
}

bool IsAbsoluteWindowsPath(const std::string& path)
{
    // Accepts "C:\..." or "C:/...", while relative values such as "C:temp" or "temp" fail.
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                       (path[2] == '\\' || path[2] == '/');
    // Matches two leading separators, as in "\\server\share".
    const bool share = path.size() >= 3 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/');
    return drive || share;
}

std::string TemporaryBase(const EnvironmentLookup& environment)
{
    // With no lookup, no TEMP variable or a relative TEMP, the system's temporary path is used
    // instead.
    std::optional<std::string> base = environment ? environment("TEMP") : std::nullopt;
    if (!base || !IsAbsoluteWindowsPath(*base)) {
        wchar_t buffer[MAX_PATH + 1] = {};
        const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
        // Zero means failure, and a value above MAX_PATH is the size a longer path would need,
        // which this buffer cannot hold.
        if (length == 0 || length > MAX_PATH) {
            return {};
        }
        base = Utf8FromWide(std::wstring_view(buffer, length));
    }
    // Trailing separators are removed, but a root such as "C:\" keeps its own; for example
    // "C:\Temp\\" becomes "C:\Temp".
    while (base->size() > 3 && (base->back() == '\\' || base->back() == '/')) {
        base->pop_back();
    }
    return *base;
}

}  // namespace

bool IsOwnPrivateFolder(const std::string& folder)
{
    // Reparse points are refused, so a junction or link cannot make some other folder pass this
    // test.
    const DWORD attributes = ::GetFileAttributesW(WidePath(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return false;
    }
    const UserSid user = CurrentUser();
    PSID owner = nullptr;
    PACL access = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (user.Get() == nullptr ||
        ::GetNamedSecurityInfoW(WidePath(folder).c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &access,
                                nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // Owner and access point into the descriptor, so the descriptor is freed only when the
    // function returns.
    const std::unique_ptr<void, LocalFreer> held(descriptor);
    // No access list at all lets everyone in.
    if (owner == nullptr || !::EqualSid(owner, user.Get()) || access == nullptr) {
        return false;
    }
    // Deny entries only narrow access and are skipped. Every allow entry with a nonzero mask must
    // name the user, the local system or the administrators.
    for (DWORD i = 0; i < access->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(access, i, &entry)) {
            return false;
        }
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType == ACCESS_DENIED_ACE_TYPE) {
            continue;
        }
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            return false;  // object and callback entries: not ours to judge
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        const PSID grantee = const_cast<DWORD*>(&allowed->SidStart);
        // An allow entry with an empty mask grants nothing, whoever it names.
        if (allowed->Mask != 0 && !IsTrustedGrantee(grantee, user.Get())) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> PrivateTemporaryFolder(const EnvironmentLookup& environment)
{
    const std::string base = TemporaryBase(environment);
    if (base.empty()) {
        return std::nullopt;
    }
    // The base ends in a separator only when it is a root: "C:\" gives "C:\lexoradict", and
    // "C:\Temp" gives "C:\Temp\lexoradict".
    const std::string separator = base.back() == '\\' || base.back() == '/' ? "" : "\\";
    const std::string folder = base + separator + "lexoradict";
    // Whether the folder was just made or already existed, it is used only if IsOwnPrivateFolder
    // accepts it.
    if ((CreatePrivateFolder(folder) || ::GetLastError() == ERROR_ALREADY_EXISTS) && IsOwnPrivateFolder(folder)) {
        return folder;
    }
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    // The size counts the closing null, so the 36 characters give a size of 37 and a range of 0 to
    // 35.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    // CreateDirectoryW fails on a name that exists, so a folder it makes here is new and carries
    // the user-only list. A taken name moves on to the next attempt, while any other error, or 100
    // taken names, ends the search.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string fresh = folder + "-";
        for (int i = 0; i < 6; ++i) {
            fresh += kLetters[pick(random)];
        }
        if (CreatePrivateFolder(fresh)) {
            return fresh;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::string> WindowsUpdaterFileStore::PrivateTemporaryFolder()
{
    return lexora::PrivateTemporaryFolder(environment_);
}

bool WindowsUpdaterFileStore::IsInUse(const std::string& path)
{
    // Every share mode is allowed, so opening for writing fails with a sharing violation only when
    // another opener refused sharing, as the system does for a running program's file.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target.
    const FileHandle file(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // A missing file or any other error counts as not in use.
    return !file.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool WindowsUpdaterFileStore::WriteExecutable(const std::string& path, std::string_view bytes)
{
    std::string temporary;
    // The new file, whose name comes back in temporary, sits in the target's own folder. The move
    // below then renames it within that folder, and the target never holds a half-written file.
    FileHandle file = CreateExclusiveFile(FolderOfPath(path) + "\\.lexoradictupdate.tmp-", temporary);
    if (!file.IsOpen()) {
        return false;
    }
    // Flushing before the move puts the contents on disk before the file takes the target's name.
    const bool stored = WriteAllBytes(file.Get(), bytes) && ::FlushFileBuffers(file.Get());
    const bool closed = file.Close();
    const std::wstring wideTemporary = WidePath(temporary);
    // A link at the path is replaced by the move, never written through.
    if (!stored || !closed ||
        !::MoveFileExW(wideTemporary.c_str(), WidePath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(wideTemporary.c_str());
        return false;
    }
    return true;
}

}  // namespace lexora
