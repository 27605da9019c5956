#include "linux/CurlHttpTransport.h"

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace lexora {
namespace {

// Every connection's socket, with the transport that opened it, for the whole
// process: a connection outlives the request (and the transport) that opened it in
// its thread's handle, and libcurl calls back whoever opened it when it closes.
// Transports are told apart by a number that is never used again, so a new
// transport at the address of an abandoned one is not abandoned.
class SocketRegistry {
public:
    static SocketRegistry& Get()
    {
        static auto* registry = new SocketRegistry;  // never destroyed: threads may close connections at exit
        return *registry;
    }
    static void* Token(std::uint64_t transport)
    {
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(transport));
    }
    static std::uint64_t Transport(void* token) { return reinterpret_cast<std::uintptr_t>(token); }

    std::uint64_t NewTransport() { return ++lastTransport_; }
    bool IsAbandoned(std::uint64_t transport)
    {
        std::lock_guard lock(mutex_);
        return abandoned_.contains(transport);
    }
    void Forget(std::uint64_t transport)
    {
        std::lock_guard lock(mutex_);
        abandoned_.erase(transport);
    }
    // Shuts down the transport's sockets, which wakes every request waiting on them.
    void Abandon(std::uint64_t transport)
    {
        std::lock_guard lock(mutex_);
        abandoned_.insert(transport);
        for (const auto& [fd, owner] : open_) {
            if (owner == transport) {
                ::shutdown(fd, SHUT_RDWR);
            }
        }
    }

    static curl_socket_t Open(void* token, curlsocktype, curl_sockaddr* address)
    {
        SocketRegistry& self = Get();
        std::lock_guard lock(self.mutex_);
        if (self.abandoned_.contains(Transport(token))) {
            return CURL_SOCKET_BAD;
        }
        const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd != CURL_SOCKET_BAD) {
            self.open_[fd] = Transport(token);
        }
        return fd;
    }
    static int Close(void*, curl_socket_t fd)
    {
        SocketRegistry& self = Get();
        std::lock_guard lock(self.mutex_);
        self.open_.erase(fd);  // before the number can be given to another file
        return ::close(fd);
    }
    // Called by libcurl at least once a second during a transfer: non-zero stops it.
    static int Progress(void* token, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return Get().IsAbandoned(Transport(token)) ? 1 : 0;
    }

private:
    std::atomic<std::uint64_t> lastTransport_{0};
    std::mutex mutex_;
    std::map<curl_socket_t, std::uint64_t> open_;
    std::set<std::uint64_t> abandoned_;
};

constexpr long kMaxRedirects = 5;

struct BodySink {
    std::string body;
    std::size_t limit;
    bool full = false;
};

std::size_t AppendToBody(char* data, std::size_t size, std::size_t count, void* context)
{
    auto* sink = static_cast<BodySink*>(context);
    const std::size_t bytes = size * count;
    const std::size_t room = sink->limit - sink->body.size();
    if (bytes > room) {
        sink->body.append(data, room);
        sink->full = true;
        return 0;  // makes libcurl drop the rest of the transfer (a write error)
    }
    sink->body.append(data, bytes);
    return bytes;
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

CurlHttpTransport::CurlHttpTransport(HttpLimits limits) : limits_(limits), id_(SocketRegistry::Get().NewTransport())
{
    InitialiseCurlOnce();
}

CurlHttpTransport::~CurlHttpTransport() { SocketRegistry::Get().Forget(id_); }

void CurlHttpTransport::AbandonRequests() { SocketRegistry::Get().Abandon(id_); }

std::optional<std::string> CurlHttpTransport::Get(const std::string& url, std::size_t readLimit)
{
    CURL* curl = ThreadHandle();
    if (curl == nullptr || SocketRegistry::Get().IsAbandoned(id_)) {
        return std::nullopt;
    }
    BodySink sink{{}, readLimit};

    const std::string sendable = SendableUrl(url);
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
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &AppendToBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    void* const token = SocketRegistry::Token(id_);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &SocketRegistry::Open);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, token);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &SocketRegistry::Close);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, token);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &SocketRegistry::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, token);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && sink.full)) {
        return std::nullopt;
    }
    return std::move(sink.body);
}

}  // namespace lexora
