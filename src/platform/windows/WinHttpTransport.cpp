#include "windows/WinHttpTransport.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace lexora {

// A pending synchronous WinHTTP call cannot be relied on to end when its handle is
// closed from another thread (Wine's waits for its time-out), so each fetch runs on
// a thread of its own and the caller waits for it or for the abandonment.
struct WinHttpTransport::Shared {
    WinHttpHandle session = OpenWinHttpSession();
    std::atomic<bool> abandoned{false};
    HANDLE abandonedEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset

    Shared() = default;
    ~Shared()
    {
        if (abandonedEvent != nullptr) {
            ::CloseHandle(abandonedEvent);
        }
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
};

namespace {

// One fetch's result, handed from its thread to the caller.
struct Fetch {
    std::optional<std::string> body;
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

    Fetch() = default;
    ~Fetch()
    {
        if (done != nullptr) {
            ::CloseHandle(done);
        }
    }
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;
};

std::optional<std::string> FetchBody(HINTERNET session, const std::atomic<bool>& abandoned, const HttpLimits& limits,
                                     const std::string& url, std::size_t readLimit)
{
    using Clock = std::chrono::steady_clock;
    // Every wait, for the head of each request on the way and for each piece of the
    // body, ends at the deadline of the whole fetch.
    const Clock::time_point deadline = Clock::now() + limits.total;
    const auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    std::optional<WinHttpGet> get = WinHttpFetchHead(session, url, {}, [&] {
        return WinHttpTimeouts{std::min(limits.connect, remaining()), remaining()};
    });
    if (!get) {
        return std::nullopt;
    }
    HINTERNET request = get->request.Get();
    std::string body;
    while (body.size() < readLimit) {
        char buffer[16 * 1024];
        DWORD got = 0;
        if (abandoned || !SetWinHttpReceiveTimeout(request, remaining()) ||
            !::WinHttpReadData(request, buffer, static_cast<DWORD>(std::min(readLimit - body.size(), sizeof buffer)),
                               &got)) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        body.append(buffer, got);
    }
    // A request closed before its answer's end takes its connection with it: the
    // rest is never read, and the service sees the connection go.
    return body;
}

}  // namespace

WinHttpTransport::WinHttpTransport(HttpLimits limits) : limits_(limits), shared_(std::make_shared<Shared>()) {}

WinHttpTransport::~WinHttpTransport() = default;

void WinHttpTransport::AbandonRequests()
{
    shared_->abandoned = true;
    ::SetEvent(shared_->abandonedEvent);
}

std::optional<std::string> WinHttpTransport::Get(const std::string& url, std::size_t readLimit)
{
    if (shared_->abandoned || shared_->abandonedEvent == nullptr) {
        return std::nullopt;
    }
    auto fetch = std::make_shared<Fetch>();
    if (fetch->done == nullptr) {
        return std::nullopt;
    }
    try {
        std::thread([shared = shared_, fetch, limits = limits_, url, readLimit] {
            fetch->body = FetchBody(shared->session.Get(), shared->abandoned, limits, url, readLimit);
            ::SetEvent(fetch->done);
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread for it
    }
    const HANDLE waits[] = {fetch->done, shared_->abandonedEvent};
    if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    return std::move(fetch->body);
}

}  // namespace lexora
