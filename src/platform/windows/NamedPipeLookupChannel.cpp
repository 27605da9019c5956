#include "windows/NamedPipeLookupChannel.h"

#include "windows/WideText.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <chrono>
#include <memory>
#include <vector>

namespace lexora {
namespace {

constexpr int kMessagesPerReceive = 32;
constexpr std::size_t kMaxQueued = 256;
// How long a connected client may take to write its message: one that says
// nothing holds a second start's send no longer than this.
constexpr DWORD kClientWaitMs = 500;
constexpr auto kSendPatience = std::chrono::seconds(2);
constexpr DWORD kSendPauseMs = 50;

struct LocalMemory {
    void* pointer = nullptr;
    ~LocalMemory() { LocalFree(pointer); }
};

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE && value != nullptr) {
            CloseHandle(value);
        }
    }
};

// The process's user as a SID (TOKEN_USER holds it), or nullptr.
std::unique_ptr<std::uint8_t[]> CurrentUser()
{
    Handle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.value)) {
        return nullptr;
    }
    DWORD size = 0;
    GetTokenInformation(token.value, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return nullptr;
    }
    auto user = std::make_unique<std::uint8_t[]>(size);
    if (!GetTokenInformation(token.value, TokenUser, user.get(), size, &size)) {
        return nullptr;
    }
    return user;
}

PSID UserSid(const std::unique_ptr<std::uint8_t[]>& user)
{
    return reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid;
}

std::wstring SidText(PSID sid)
{
    LocalMemory text;
    if (!ConvertSidToStringSidW(sid, reinterpret_cast<LPWSTR*>(&text.pointer))) {
        return {};
    }
    return static_cast<const wchar_t*>(text.pointer);
}

// Waits for an overlapped operation on `pipe`, or the stop event, or `timeoutMs`.
// True when the operation completed.
bool Finish(HANDLE pipe, OVERLAPPED& overlapped, HANDLE stop, DWORD timeoutMs, DWORD& transferred, DWORD& error)
{
    const HANDLE events[2] = {overlapped.hEvent, stop};
    const DWORD woke = WaitForMultipleObjects(2, events, FALSE, timeoutMs);
    if (woke != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &overlapped);
        GetOverlappedResult(pipe, &overlapped, &transferred, TRUE);
        error = ERROR_OPERATION_ABORTED;
        return false;
    }
    if (GetOverlappedResult(pipe, &overlapped, &transferred, FALSE)) {
        error = ERROR_SUCCESS;
        return true;
    }
    error = GetLastError();
    return false;
}

}  // namespace

std::wstring LookupPipeName()
{
    const auto user = CurrentUser();
    if (!user) {
        return {};
    }
    const std::wstring sid = SidText(UserSid(user));
    if (sid.empty()) {
        return {};
    }
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\lexoradict-lookup-" + std::to_wstring(session) + L"-" + sid;
}

NamedPipeLookupChannel::NamedPipeLookupChannel(std::wstring pipeName) : name_(std::move(pipeName)) {}

NamedPipeLookupChannel::~NamedPipeLookupChannel()
{
    StopListening();
    for (HANDLE event : {ready_, stop_}) {
        if (event != nullptr) {
            CloseHandle(event);
        }
    }
}

void NamedPipeLookupChannel::StopListening()
{
    if (stop_ != nullptr) {
        SetEvent(stop_);
    }
    if (server_.joinable()) {
        server_.join();
    }
}

ReadyHandle NamedPipeLookupChannel::Ready() const
{
    return ready_ == nullptr ? kNoReadyHandle : reinterpret_cast<ReadyHandle>(ready_);
}

bool NamedPipeLookupChannel::Listen()
{
    if (server_.joinable() || name_.empty()) {
        return server_.joinable();
    }
    const auto user = CurrentUser();
    if (!user) {
        return false;
    }
    // Owned by this user (not the token's default owner, which for an elevated
    // administrator is the Administrators group, and which a second start checks
    // for); only this user let in, with every right; nobody else, not even to read
    // the pipe's state.
    const std::wstring sid = SidText(UserSid(user));
    const std::wstring sddl = L"O:" + sid + L"D:P(A;;GA;;;" + sid + L")";
    LocalMemory descriptor;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor.pointer,
                                                              nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.pointer, FALSE};
    HANDLE pipe = CreateNamedPipeW(name_.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                   1, 0, static_cast<DWORD>(kMaxLookupMessageBytes + 1), 0, &attributes);
    if (pipe == INVALID_HANDLE_VALUE) {
        return false;
    }
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready_ == nullptr || stop_ == nullptr) {
        CloseHandle(pipe);
        return false;
    }
    server_ = std::thread([this, pipe] { Serve(pipe); });
    return true;
}

void NamedPipeLookupChannel::Serve(void* pipeHandle)
{
    const HANDLE pipe = pipeHandle;
    Handle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    if (done.value == nullptr) {
        CloseHandle(pipe);
        return;
    }
    std::vector<char> buffer(kMaxLookupMessageBytes + 1);
    while (WaitForSingleObject(stop_, 0) == WAIT_TIMEOUT) {
        OVERLAPPED overlapped{};
        overlapped.hEvent = done.value;
        ResetEvent(done.value);
        DWORD transferred = 0;
        DWORD error = ERROR_SUCCESS;
        bool connected = ConnectNamedPipe(pipe, &overlapped) != FALSE;
        if (!connected) {
            error = GetLastError();
            if (error == ERROR_PIPE_CONNECTED || error == ERROR_NO_DATA) {
                // A client came before the wait; one that has written and gone
                // already (ERROR_NO_DATA) left its message in the pipe.
                connected = true;
            } else if (error == ERROR_IO_PENDING) {
                connected = Finish(pipe, overlapped, stop_, INFINITE, transferred, error);
            }
        }
        if (connected) {
            overlapped = OVERLAPPED{};
            overlapped.hEvent = done.value;
            ResetEvent(done.value);
            bool read = ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &transferred, &overlapped) != FALSE;
            if (!read && GetLastError() == ERROR_IO_PENDING) {
                read = Finish(pipe, overlapped, stop_, kClientWaitMs, transferred, error);
            } else if (read) {
                GetOverlappedResult(pipe, &overlapped, &transferred, FALSE);
            }
            // A message longer than the buffer ends in ERROR_MORE_DATA: dropped whole.
            if (read) {
                if (auto query = DecodeLookupMessage(std::string_view(buffer.data(), transferred))) {
                    std::lock_guard lock(mutex_);
                    if (waiting_.size() < kMaxQueued) {
                        waiting_.push_back(std::move(*query));
                        SetEvent(ready_);
                    }
                }
            }
        } else if (error != ERROR_OPERATION_ABORTED) {
            // A pipe that cannot take clients any more: nothing more arrives.
            break;
        }
        DisconnectNamedPipe(pipe);
    }
    CloseHandle(pipe);
}

std::vector<std::string> NamedPipeLookupChannel::Receive()
{
    std::vector<std::string> queries;
    std::lock_guard lock(mutex_);
    while (!waiting_.empty() && queries.size() < kMessagesPerReceive) {
        queries.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
    }
    if (waiting_.empty() && ready_ != nullptr) {
        ResetEvent(ready_);
    }
    return queries;
}

bool NamedPipeLookupChannel::Send(std::string_view query)
{
    if (name_.empty()) {
        return false;
    }
    const auto user = CurrentUser();
    if (!user) {
        return false;
    }
    const std::string message = query.empty() ? std::string(SelectionLookupMessage()) : EncodeLookupMessage(query);
    const auto deadline = std::chrono::steady_clock::now() + kSendPatience;
    for (;;) {
        Handle pipe{CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr)};
        if (pipe.value != INVALID_HANDLE_VALUE) {
            // The pipe must be this user's: a pipe of that name someone else made
            // first gets no look-up (the running instance names the user as owner).
            PSID owner = nullptr;
            LocalMemory descriptor;
            if (GetSecurityInfo(pipe.value, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, reinterpret_cast<PSECURITY_DESCRIPTOR*>(&descriptor.pointer)) != ERROR_SUCCESS ||
                owner == nullptr || !EqualSid(owner, UserSid(user))) {
                return false;
            }
            DWORD written = 0;
            return WriteFile(pipe.value, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) &&
                   written == message.size();
        }
        const DWORD error = GetLastError();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || (error != ERROR_PIPE_BUSY && error != ERROR_FILE_NOT_FOUND)) {
            return false;
        }
        if (error == ERROR_PIPE_BUSY) {
            WaitNamedPipeW(name_.c_str(), static_cast<DWORD>(left.count()));
        } else {
            Sleep(kSendPauseMs);  // the instance holds its mutex but has not made the pipe yet
        }
    }
}

}  // namespace lexora
