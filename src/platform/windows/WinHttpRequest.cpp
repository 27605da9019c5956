/*
 * Wraps WinHTTP for GET requests. OpenGet parses an address already %-encoded to ASCII and opens a
 * request with WinHTTP's own escaping and redirects turned off. WinHttpFetchHead sends that
 * request and reads the head. On a 301, 302, 303, 307 or 308 that carries a Location header, it
 * resolves the target through ResolveRedirect and starts over on a fresh connection. The timeouts
 * callback is asked once per hop, so each hop's bounds can shrink. Status and Content-Length are
 * read from the final head, and SetWinHttpReceiveTimeout resets the wait before each body read.
 */
#include "windows/WinHttpRequest.h"

#include "service/HttpTransport.h"
#include "base/AsciiText.h"
#include "windows/WideText.h"

#include <algorithm>
#include <climits>

namespace lexora {
namespace {

// Counts followed hops: up to five redirects are followed, so at most six requests are sent, and a
// redirect answer to the sixth gives nullopt.
constexpr DWORD kMaxRedirects = 5;

// WinHTTP takes int milliseconds, so the value is clamped to 1..INT_MAX: 0 ms becomes 1, and
// 3,000,000,000 ms becomes INT_MAX. A zero or negative value therefore never reaches WinHTTP.
int Milliseconds(std::chrono::milliseconds value)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(value.count(), 1, INT_MAX));
}

}  // namespace

WinHttpHandle& WinHttpHandle::operator=(WinHttpHandle&& other) noexcept
{
    // A self-move changes nothing. Otherwise the current handle is closed before the other's is
    // taken, and the other is left empty so its destructor closes nothing.
    if (this != &other) {
        Reset();
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void WinHttpHandle::Reset()
{
    if (handle_ != nullptr) {
        ::WinHttpCloseHandle(handle_);
        handle_ = nullptr;
    }
}

WinHttpHandle OpenWinHttpSession()
{
    constexpr const wchar_t* kAgent = L"Lexora";
#ifdef WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY
    // The automatic-proxy access type is tried only where the headers define it; if WinHttpOpen
    // refuses it, the default proxy type is used instead.
    if (HINTERNET session = ::WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0)) {
        return WinHttpHandle(session);
    }
#endif
    // This may still be a null handle, and OpenGet then refuses every request on it.
    return WinHttpHandle(
        ::WinHttpOpen(kAgent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
}

namespace {

// The request for `url`, opened but not sent, redirects left to the caller.
std::optional<WinHttpGet> OpenGet(HINTERNET session, const std::string& url, const WinHttpTimeouts& timeouts)
{
    // Only ASCII remains after this, so the wide form is the same bytes.
    const std::string sendable = SendableUrl(url);
    const std::wstring wide(sendable.begin(), sendable.end());
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    // Lengths of -1 ask WinHttpCrackUrl for pointers into `wide` rather than copies, so `wide`
    // must stay alive while host and target are built from them.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    // An empty host is refused even when cracking succeeds, as is any scheme other than http and
    // https.
    if (session == nullptr || !::WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts) ||
        (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) ||
        parts.dwHostNameLength == 0) {
        return std::nullopt;
    }
    const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring target(parts.lpszUrlPath, parts.dwUrlPathLength);
    target.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    if (target.empty() || target.front() != L'/') {
        target.insert(0, 1, L'/');
    }

    WinHttpGet get;
    // parts.nPort comes from cracking: the address's own port, or the scheme's default when none
    // is given.
    get.connection = WinHttpHandle(::WinHttpConnect(session, host.c_str(), parts.nPort, 0));
    if (!get.connection) {
        return std::nullopt;
    }
    // SendableUrl already encoded the address, so escaping is disabled to keep WinHTTP from
    // changing the bytes sent.
    DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) {
        flags |= WINHTTP_FLAG_SECURE;
    }
    get.request = WinHttpHandle(::WinHttpOpenRequest(get.connection.Get(), L"GET", target.c_str(), nullptr,
                                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!get.request) {
        return std::nullopt;
    }
    const int connect = Milliseconds(timeouts.connect);
    const int receive = Milliseconds(timeouts.receive);
    // WinHTTP's own redirect following is switched off, so every hop passes through
    // WinHttpFetchHead and its scheme check.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS;
    // The wait for the answer's head has a bound of its own (90 s unless set).
    DWORD headWait = static_cast<DWORD>(receive);
    // A receive bound of zero or less fails the request instead of being clamped to 1 ms. connect
    // bounds both name resolution and connection; receive bounds both sending and receiving, and
    // also the wait for the head.
    if (timeouts.receive.count() <= 0 || !::WinHttpSetTimeouts(get.request.Get(), connect, connect, receive, receive) ||
        !::WinHttpSetOption(get.request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headWait, sizeof headWait) ||
        !::WinHttpSetOption(get.request.Get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled)) {
        return std::nullopt;
    }
    return get;
}

bool IsRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<std::string> LocationOf(HINTERNET request)
{
    DWORD size = 0;
    ::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &size, WINHTTP_NO_HEADER_INDEX);
    if (size == 0) {
        return std::nullopt;
    }
    // size is in bytes. One extra character leaves room for the terminator, and the second call
    // reports the bytes written without it.
    std::wstring location(size / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location.data(), &size,
                               WINHTTP_NO_HEADER_INDEX)) {
        return std::nullopt;
    }
    location.resize(size / sizeof(wchar_t));
    return Utf8FromWide(location);
}

}  // namespace

std::optional<std::string> ResolveRedirect(const std::string& from, const std::string& location)
{
    if (location.empty()) {
        return std::nullopt;
    }
    // A scheme: letters, digits, "+", "-" and "." before the first ":", no "/" before it.
    const std::size_t colon = location.find(':');
    if (colon != std::string::npos && colon > 0 &&
        location.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.") == colon) {
        const std::string scheme = AsciiLower(std::string_view(location).substr(0, colon));
        if (scheme != "http" && scheme != "https") {
            return std::nullopt;
        }
        return location;
    }
    const std::size_t schemeEnd = from.find("://");
    if (schemeEnd == std::string::npos) {
        return std::nullopt;
    }
    if (location.starts_with("//")) {
        return from.substr(0, schemeEnd + 1) + location;
    }
    // The search starts after "://", so the origin is the scheme plus the authority; an address
    // with no path is wholly its origin.
    const std::size_t pathStart = from.find('/', schemeEnd + 3);
    const std::string origin = pathStart == std::string::npos ? from : from.substr(0, pathStart);
    if (location.front() == '/') {
        return origin + location;
    }
    // Relative to the folder of the address's path (its query left out).
    std::string path = pathStart == std::string::npos ? "/" : from.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

std::optional<WinHttpGet> WinHttpFetchHead(HINTERNET session, const std::string& url, const std::wstring& headers,
                                           const std::function<WinHttpTimeouts()>& timeouts)
{
    // Empty headers are passed as WINHTTP_NO_ADDITIONAL_HEADERS with length 0.
    const wchar_t* head = headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str();
    const DWORD length = headers.empty() ? 0 : static_cast<DWORD>(headers.size());
    std::string address = url;
    for (DWORD redirects = 0;; ++redirects) {
        // Each hop gets a fresh connection and request, with timeouts() asked anew.
        std::optional<WinHttpGet> get = OpenGet(session, address, timeouts());
        if (!get || !::WinHttpSendRequest(get->request.Get(), head, length, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !::WinHttpReceiveResponse(get->request.Get(), nullptr)) {
            return std::nullopt;
        }
        // A redirect status without a Location header ends the loop, and that redirect's own
        // answer is returned as the result.
        const std::optional<std::string> location =
            IsRedirect(WinHttpStatus(get->request.Get())) ? LocationOf(get->request.Get()) : std::nullopt;
        if (!location) {
            return get;
        }
        // A relative location resolves against the encoded form of the address actually sent.
        const std::optional<std::string> next = ResolveRedirect(SendableUrl(address), *location);
        // An unresolvable location or a redirect answer to the sixth request returns nullopt, and
        // this hop's handles close as `get` goes.
        if (!next || redirects == kMaxRedirects) {
            return std::nullopt;
        }
        address = *next;
    }
}

DWORD WinHttpStatus(HINTERNET request)
{
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX)) {
        // When the code cannot be read, 0 is returned, which lies outside every success and
        // redirect range.
        return 0;
    }
    return status;
}

std::int64_t WinHttpContentLength(HINTERNET request)
{
    // The buffer holds 32 characters, more than any int64 decimal needs; a longer header value
    // makes the query fail, and that failure is reported as -1.
    wchar_t text[32] = {};
    DWORD size = sizeof text;
    if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                               WINHTTP_NO_HEADER_INDEX)) {
        return -1;
    }
    std::int64_t length = 0;
    const std::size_t characters = size / sizeof(wchar_t);
    if (characters == 0) {
        return -1;
    }
    for (std::size_t i = 0; i < characters; ++i) {
        // Any non-digit, including a sign or a blank, gives -1. The bound check before each digit
        // stops length*10+9 from passing INT64_MAX, so an oversized value gives -1 instead of
        // wrapping.
        if (text[i] < L'0' || text[i] > L'9' || length > (INT64_MAX - 9) / 10) {
            return -1;
        }
        length = length * 10 + (text[i] - L'0');
    }
    return length;
}

bool SetWinHttpReceiveTimeout(HINTERNET request, std::chrono::milliseconds wait)
{
    // A non-positive wait, such as one left by a deadline already past, fails instead of being
    // clamped to 1 ms.
    if (wait.count() <= 0) {
        return false;
    }
    DWORD value = static_cast<DWORD>(Milliseconds(wait));
    return ::WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &value, sizeof value) != 0;
}

}  // namespace lexora
