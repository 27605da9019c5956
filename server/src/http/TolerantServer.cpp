#include "http/TolerantServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

namespace lexora {

// A socket stream that rewrites each request line on its way to the parser and
// passes headers and bodies through unchanged.
class RequestLineStream : public httplib::Stream {
public:
    RequestLineStream(socket_t sock, time_t readTimeoutSec, time_t writeTimeoutSec)
        : sock_(sock), readTimeoutMs_(static_cast<int>(readTimeoutSec * 1000)),
          writeTimeoutMs_(static_cast<int>(writeTimeoutSec * 1000))
    {
    }

    bool HasBuffered() const { return pending_ < output_.size() || !input_.empty(); }

    bool is_readable() const override { return HasBuffered() || Poll(POLLIN, readTimeoutMs_); }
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
    enum class Part { RequestLine, Headers, Body };

    bool Poll(short events, int timeoutMs) const
    {
        pollfd fd{sock_, events, 0};
        return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & (events | POLLHUP | POLLERR)) != 0;
    }

    bool Receive()
    {
        if (!Poll(POLLIN, readTimeoutMs_)) {
            return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
        if (n <= 0) {
            return false;
        }
        input_.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Moves the next piece of input to the output, rewriting it if it is a request line.
    bool Produce()
    {
        if (input_.empty() && !Receive()) {
            return false;
        }
        if (part_ == Part::Body) {
            const size_t n = std::min<size_t>(bodyLeft_, input_.size());
            output_.assign(input_, 0, n);
            input_.erase(0, n);
            bodyLeft_ -= n;
            part_ = bodyLeft_ == 0 ? Part::RequestLine : Part::Body;
            return true;
        }
        size_t end = input_.find('\n');
        while (end == std::string::npos) {
            if (input_.size() > kMaxLine) {
                // Only the start of an overlong line is kept (the parser refuses it by its length:
                // 414 or 400); the rest is read and dropped, so a client cannot fill the memory.
                input_.resize(kMaxLine);
            }
            if (!Receive()) {
                return false;
            }
            end = input_.find('\n');
        }
        std::string line = input_.substr(0, end + 1);
        input_.erase(0, end + 1);
        const bool blank = line == "\r\n" || line == "\n";
        if (part_ == Part::RequestLine) {
            output_ = blank ? std::move(line) : Rewrite(std::move(line));
            part_ = blank ? Part::RequestLine : Part::Headers;
            bodyLeft_ = 0;
            headerBytes_ = 0;
            return true;
        }
        headerBytes_ += line.size();
        if (headerBytes_ > kMaxHeaderBytes) {
            // Too many headers: they are dropped up to the blank line, which becomes one line
            // too long for the parser, so that it answers 400 and the next request starts clean.
            if (blank) {
                output_ = "X-Headers-Too-Large: " + std::string(kMaxLine, 'x') + "\r\n";
                part_ = Part::RequestLine;
            }
            return true;
        }
        if (blank) {
            part_ = bodyLeft_ > 0 ? Part::Body : Part::RequestLine;
        } else if (line.size() > 15 && strncasecmp(line.c_str(), "content-length:", 15) == 0) {
            bodyLeft_ = std::strtoull(line.c_str() + 15, nullptr, 10);
        }
        output_ = std::move(line);
        return true;
    }

    static std::string Rewrite(std::string line)
    {
        const size_t targetStart = line.find(' ');
        const size_t targetEnd = line.rfind(' ');
        if (targetStart == std::string::npos || targetEnd <= targetStart) {
            return line;
        }
        const size_t query = line.find('?', targetStart);
        if (query == std::string::npos || query > targetEnd) {
            return line;
        }
        std::string rewritten = line.substr(0, query + 1);
        for (size_t i = query + 1; i < line.size(); ++i) {
            rewritten += line[i] == '?' && i < targetEnd ? std::string("%3F") : std::string(1, line[i]);
        }
        return rewritten;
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

    static constexpr size_t kMaxLine = 16 * 1024;          // beyond the parser's 8 KB limits
    static constexpr size_t kMaxHeaderBytes = 64 * 1024;  // browsers send a few hundred bytes

    socket_t sock_;
    int readTimeoutMs_;
    int writeTimeoutMs_;
    std::string input_;   // received, not yet handed on
    std::string output_;  // handed on piece by piece
    size_t pending_ = 0;
    Part part_ = Part::RequestLine;
    unsigned long long bodyLeft_ = 0;
    size_t headerBytes_ = 0;  // of the current request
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

TolerantServer::TolerantServer(size_t workerThreads)
{
    new_task_queue = [this, workerThreads] { return new CountingThreadPool(workerThreads, waitingConnections_); };
    set_logger([](const httplib::Request&, const httplib::Response& response) { lastStatus = response.status; });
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

bool TolerantServer::process_and_close_socket(socket_t sock)
{
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    RequestLineStream stream(sock, read_timeout_sec_, write_timeout_sec_);
    bool ok = true;
    for (size_t left = keep_alive_max_count_; left > 0 && AwaitRequest(sock, stream); --left) {
        bool connectionClosed = false;
        lastStatus = 0;
        ok = process_request(stream, left == 1, connectionClosed, nullptr);
        // A request the parser refused (400, 414) may not have been read whole: the rest of
        // the input is not taken for further requests, each answered 400 in turn.
        if (!ok || connectionClosed || lastStatus == 400 || lastStatus == 414) {
            break;
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace lexora
