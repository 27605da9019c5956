#include "linux/CurlHttpTransport.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace lexora {
namespace {

constexpr long kMaxRedirects = 5;

struct BodySink {
    std::string body;
    std::size_t limit;
};

std::size_t AppendToBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* sink = static_cast<BodySink*>(context);
    const std::size_t bytes = size * count;
    if (bytes > sink->limit - sink->body.size()) {
        return 0;  // makes libcurl stop with a write error
    }
    sink->body.append(data, bytes);
    return bytes;
}

// The service's addresses carry their values unescaped, so a disk serial with a
// blank would make the URL malformed and libcurl would refuse it. Bytes that can
// never stand in a URL (controls, blank, DEL, non-ASCII) go out %-encoded, as a
// browser sends them; everything else, "%", "&" and "?" included, stays as it is.
std::string MakeSendable(const std::string& url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string sendable;
    sendable.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            sendable += '%';
            sendable += kHex[byte >> 4];
            sendable += kHex[byte & 0x0F];
        } else {
            sendable += c;
        }
    }
    return sendable;
}

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One handle per calling thread, kept between requests: the next request to the
// same service reuses its connection (the online probe asks every 3 s).
CURL* ThreadHandle()
{
    thread_local const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                                                 &curl_easy_cleanup);
    if (handle) {
        curl_easy_reset(handle.get());  // options go; connections and the name cache stay
    }
    return handle.get();
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(HttpLimits limits) : limits_(limits) { InitialiseCurlOnce(); }

std::optional<std::string> CurlHttpTransport::Get(const std::string& url)
{
    CURL* curl = ThreadHandle();
    if (curl == nullptr) {
        return std::nullopt;
    }
    BodySink sink{{}, limits_.maxBodyBytes};

    const std::string sendable = MakeSendable(url);
    bool configured = curl_easy_setopt(curl, CURLOPT_URL, sendable.c_str()) == CURLE_OK;
    configured = configured && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    configured = configured && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!configured) {
        return std::nullopt;  // malformed URL or a scheme other than http and https
    }
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: safe on any thread
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total.count()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendToBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    if (curl_easy_perform(curl) != CURLE_OK) {
        return std::nullopt;
    }
    return std::move(sink.body);
}

}  // namespace lexora
