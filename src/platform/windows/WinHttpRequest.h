#pragma once
// The WinHTTP steps that the text fetch and the download share: a session that
// takes the user's proxy settings, a GET on http or https only, redirects followed
// (at most 5, http and https only) and the address sent exactly as given.

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lexora {

// Closes a WinHTTP handle when it goes.
class WinHttpHandle {
public:
    WinHttpHandle() = default;
    explicit WinHttpHandle(HINTERNET handle) : handle_(handle) {}
    ~WinHttpHandle() { Reset(); }
    WinHttpHandle(WinHttpHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    WinHttpHandle& operator=(WinHttpHandle&& other) noexcept;
    WinHttpHandle(const WinHttpHandle&) = delete;
    WinHttpHandle& operator=(const WinHttpHandle&) = delete;

    HINTERNET Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    void Reset();
    // The handle, which the caller closes from now on.
    HINTERNET Release()
    {
        HINTERNET handle = handle_;
        handle_ = nullptr;
        return handle;
    }

private:
    HINTERNET handle_ = nullptr;
};

// A WinHTTP session: with the system's automatic proxy (the user's settings,
// Windows 8.1 and later), else the machine's WinHTTP proxy setting.
WinHttpHandle OpenWinHttpSession();

// One GET request, opened but not yet sent.
struct WinHttpGet {
    WinHttpHandle connection;
    WinHttpHandle request;
};

// Bounds of the request's steps: name resolution and connection within `connect`,
// each send and each wait for bytes within `receive`.
struct WinHttpTimeouts {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds receive;
};

// The request for `url` (non-ASCII bytes and blanks %-encoded first); nullopt for a
// malformed address or a scheme other than http and https.
std::optional<WinHttpGet> OpenWinHttpGet(HINTERNET session, const std::string& url, const WinHttpTimeouts& timeouts);

// Sends the request with `headers` (CR LF separated, may be empty) and waits for
// the answer's head; false when no answer came.
bool SendWinHttpGet(HINTERNET request, const std::wstring& headers);

// The answer's status code, 0 when unknown.
DWORD WinHttpStatus(HINTERNET request);
// The announced Content-Length, -1 when none was announced.
std::int64_t WinHttpContentLength(HINTERNET request);

// Sets the wait for the next bytes; false when `wait` is not positive.
bool SetWinHttpReceiveTimeout(HINTERNET request, std::chrono::milliseconds wait);

}  // namespace lexora
