/*
 * Ends every other process of the calling user whose image is the same file as programPath. Files
 * are compared by volume serial and file index, and users by the raw SID bytes of their tokens.
 * Processes come from one Toolhelp32 snapshot. Each candidate is opened by id and held open while
 * it is checked and terminated. If the program or the user cannot be identified, nothing is ended
 * and 0 is returned.
 */
#include "windows/ToolhelpProcessTable.h"

#include "windows/WideText.h"

#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <optional>
#include <vector>

namespace lexora {
namespace {

struct CloseHandleDeleter {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, CloseHandleDeleter>;

// Maps the INVALID_HANDLE_VALUE that CreateFileW and CreateToolhelp32Snapshot give on failure to
// an empty Handle, so that failure tests false like a null handle.
Handle Owned(HANDLE handle)
{
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// Which file a path leads to: its volume and its index on the volume.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOfFile(const std::wstring& path)
{
    const Handle file = Owned(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    // A directory has no program identity, so it gives nullopt just like a path that cannot be
    // opened.
    if (!file || !::GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    return FileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// The user a process (or the caller, for GetCurrentProcess()) runs as.
std::vector<std::uint8_t> UserOf(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &rawToken)) return {};
    const Handle token(rawToken);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    // A size of 0 means the first call failed outright. The SID bytes are copied whole, so two
    // results are equal only for the same user.
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const std::uint8_t*>(sid);
    return {bytes, bytes + ::GetLengthSid(sid)};
}

std::optional<FileIdentity> ProgramOf(HANDLE process)
{
    // 32768 wide characters covers the longest extended-length path; on success, size comes back
    // as the characters written without the terminator.
    std::wstring path(32768, L'\0');
    DWORD size = static_cast<DWORD>(path.size());
    if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return std::nullopt;
    path.resize(size);
    return IdentityOfFile(path);
}

}  // namespace

int ToolhelpProcessTable::EndProgram(const std::string& programPath)
{
    const std::optional<FileIdentity> program = IdentityOfFile(WideFromUtf8(programPath));
    const std::vector<std::uint8_t> user = UserOf(::GetCurrentProcess());
    // Without the program's identity or the caller's own user, nothing can be matched, so nothing
    // is ended.
    if (!program || user.empty()) {
        return 0;
    }
    const Handle snapshot = Owned(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return 0;
    }
    const DWORD self = ::GetCurrentProcessId();
    int ended = 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
        // Id 0 is the idle process, and the caller itself is never a candidate.
        if (entry.th32ProcessID == 0 || entry.th32ProcessID == self) continue;
        // Held first, checked second.
        const Handle process(::OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                           entry.th32ProcessID));
        // The checks short-circuit in order. A process this user may not open or query yields a
        // null handle, an empty user or a nullopt program, so it never matches the non-empty user
        // and program found above.
        if (process && UserOf(process.get()) == user && ProgramOf(process.get()) == program &&
            ::TerminateProcess(process.get(), 0)) {
            ++ended;
        }
    }
    // Counts only the processes for which TerminateProcess reported success.
    return ended;
}

}  // namespace lexora
