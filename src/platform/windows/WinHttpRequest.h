#pragma once
// The WinHTTP steps that the text fetch and the download share: a session that
// takes the user's proxy settings, a GET on http or https only with the address
// sent as built, redirects followed by our own rule (WinHTTP's own follows a
// "Location: file:..." as a relative path on some implementations).

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <functional>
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

// One GET request whose answer's head has arrived.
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

// Sends a GET for `url` (blanks, controls and non-ASCII bytes %-encoded first) with
// `headers` (CR LF separated, may be empty) and follows redirects itself: at most 5,
// to http and https only, relative ones resolved against the address they came
// from. The request whose answer is no redirect; nullopt for a malformed address, a
// scheme other than http and https, no answer, or a redirect that is not followed.
// `timeouts` apply to each request on the way; `timeouts.receive` is asked anew for
// each one (the remaining time of a deadline).
std::optional<WinHttpGet> WinHttpFetchHead(HINTERNET session, const std::string& url, const std::wstring& headers,
                                           const std::function<WinHttpTimeouts()>& timeouts);

// Where a redirect from `from` to `location` leads: an absolute http or https
// address, or nullopt for another scheme or an empty location.
std::optional<std::string> ResolveRedirect(const std::string& from, const std::string& location);

// The answer's status code, 0 when unknown.
DWORD WinHttpStatus(HINTERNET request);
// The announced Content-Length, -1 when none was announced.
std::int64_t WinHttpContentLength(HINTERNET request);

// Sets the wait for the next bytes; false when `wait` is not positive.
bool SetWinHttpReceiveTimeout(HINTERNET request, std::chrono::milliseconds wait);

}  // namespace lexora
