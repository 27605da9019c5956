#include "http/TolerantServer.h"

#include "http/RequestFraming.h"
#include "reports/ReportLimiter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace lexora {

// A socket stream that hands the parser what RequestFraming makes of the input.
class RequestLineStream : public httplib::Stream {
public:
    RequestLineStream(socket_t sock, time_t readTimeoutSec, time_t writeTimeoutSec,
                      std::chrono::milliseconds requestTime)
        : sock_(sock), readTimeoutMs_(static_cast<int>(readTimeoutSec * 1000)),
          writeTimeoutMs_(static_cast<int>(writeTimeoutSec * 1000)), requestTime_(requestTime)
    {
    }

    // The next request has begun to arrive: it must be read whole within the request time.
    // (Each byte restarts only the read time-out, so without this a client sending a byte now
    // and then would hold the worker for as long as it likes.)
    void BeginRequest() { deadline_ = Clock::now() + requestTime_; }

    bool HasBuffered() const { return pending_ < output_.size() || framing_.HasInput(); }
    // The parser stopped inside a request (a body it did not read), or the framing refused one.
    bool MustClose() const { return pending_ < output_.size() || !framing_.AtRequestStart() || framing_.Refused(); }

    bool is_readable() const override { return HasBuffered() || Poll(POLLIN, ReadWaitMs()); }
    bool is_writable() const override { return Poll(POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override
    {
        while (pending_ == output_.size()) {
            output_.clear();
            pending_ = 0;
            if (!Produce()) {
                return -1;
            }
        }
        const size_t n = std::min(size, output_.size() - pending_);
        std::memcpy(ptr, output_.data() + pending_, n);
        pending_ += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable()) {
            return -1;
        }
        return ::send(sock_, ptr, size, MSG_NOSIGNAL);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
    socket_t socket() const override { return sock_; }

private:
    using Clock = std::chrono::steady_clock;

    // How long a read may wait: the read time-out, cut short by the request's deadline.
    int ReadWaitMs() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, readTimeoutMs_));
    }

    bool Poll(short events, int timeoutMs) const
    {
        pollfd fd{sock_, events, 0};
        return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    bool Receive()
    {
        const int wait = ReadWaitMs();
        if (wait == 0 || !Poll(POLLIN, wait)) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        framing_.Receive(std::string_view(buffer, static_cast<size_t>(n)));
        return true;
    }

    // Moves the next piece of input to the output.
    bool Produce()
    {
        for (;;) {
            if (auto piece = framing_.Next()) {
                output_ = std::move(*piece);
                return true;
            }
            if (!Receive()) {
                return false;
            }
        }
    }

    template <typename NameFunction>
    void Address(NameFunction name, std::string& ip, int& port) const
    {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (name(sock_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        char text[INET6_ADDRSTRLEN] = {};
        if (address.ss_family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (address.ss_family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::chrono::milliseconds requestTime_;
    Clock::time_point deadline_ = Clock::now();  // of the request being read
    RequestFraming framing_;
    std::string output_;  // handed on piece by piece
    size_t pending_ = 0;
};

namespace {

// Counts the connections accepted but not yet given a worker.
class CountingThreadPool : public httplib::ThreadPool {
public:
    CountingThreadPool(size_t threads, std::atomic<int>& waiting) : ThreadPool(threads), waiting_(waiting) {}

    void enqueue(std::function<void()> task) override
    {
        ++waiting_;
        ThreadPool::enqueue([this, task = std::move(task)] {
            --waiting_;
            task();
        });
    }

private:
    std::atomic<int>& waiting_;
};

// The status of the answer this worker wrote last.
thread_local int lastStatus = 0;

}  // namespace

TolerantServer::TolerantServer(size_t workerThreads, ConnectionLimits limits) : limits_(std::move(limits))
{
    new_task_queue = [this, workerThreads] { return new CountingThreadPool(workerThreads, waitingConnections_); };
    set_logger([](const httplib::Request&, const httplib::Response& response) { lastStatus = response.status; });
}

void TolerantServer::WidenBacklog()
{
    ::listen(svr_sock_, SOMAXCONN);  // on a listening socket, sets its backlog anew
}

bool TolerantServer::AwaitRequest(socket_t sock, const RequestLineStream& stream) const
{
    // Idle connections would otherwise keep every worker (a browser's spare connections, or
    // a client that opens many and sends nothing) while new clients wait until they time out.
    constexpr auto kIdleWhileOthersWait = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(keep_alive_timeout_sec_);
    while (svr_sock_ != INVALID_SOCKET) {
        if (stream.HasBuffered()) {
            return true;
        }
        pollfd fd{sock, POLLIN, 0};
        if (::poll(&fd, 1, 100) > 0) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (waitingConnections_ > 0 && now - start >= kIdleWhileOthersWait)) {
            return false;
        }
    }
    return false;
}

bool TolerantServer::Admit(const std::string& address)
{
    const std::lock_guard lock(connectionsMutex_);
    size_t& open = connections_[address];
    if (open >= limits_.perAddress) {
        if (open == 0) {
            connections_.erase(address);
        }
        return false;
    }
    ++open;
    return true;
}

void TolerantServer::Release(const std::string& address)
{
    const std::lock_guard lock(connectionsMutex_);
    const auto counted = connections_.find(address);
    if (counted != connections_.end() && --counted->second == 0) {
        connections_.erase(counted);
    }
}

bool TolerantServer::process_and_close_socket(socket_t sock)
{
    RequestLineStream stream(sock, read_timeout_sec_, write_timeout_sec_, limits_.requestTime);
    // Counted by the socket's peer, never by a header the client could choose. A connection over
    // the limit is closed before anything is read, so that it costs its worker a moment only.
    std::string peer;
    int peerPort = 0;
    stream.get_remote_ip_and_port(peer, peerPort);
    const bool counted =
        std::find(limits_.unlimitedPeers.begin(), limits_.unlimitedPeers.end(), peer) == limits_.unlimitedPeers.end();
    const std::string address = counted ? ReportLimiter::AddressKey(peer) : std::string();
    if (counted && !Admit(address)) {
        ::close(sock);
        return false;
    }
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    bool ok = true;
    for (size_t left = keep_alive_max_count_; left > 0 && AwaitRequest(sock, stream); --left) {
        bool connectionClosed = false;
        lastStatus = 0;
        stream.BeginRequest();
        ok = process_request(stream, left == 1, connectionClosed, nullptr);
        // A request the parser refused (400, 414) or did not read whole: the rest of the
        // input is not taken for further requests, each answered 400 in turn.
        if (!ok || connectionClosed || lastStatus == 400 || lastStatus == 414 || stream.MustClose()) {
            break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    if (counted) {
        Release(address);
    }
    return ok;
}

}  // namespace lexora
