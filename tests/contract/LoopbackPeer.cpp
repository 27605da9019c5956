#include "LoopbackPeer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <mutex>
#include <stdexcept>

namespace lexora::contract {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket socket) { ::closesocket(socket); }
constexpr int kShutBoth = SD_BOTH;
constexpr int kSendFlags = 0;
void StartSockets()
{
    // WSAStartup runs once per process however many peers are built, and it has to come before any
    // socket call on Windows.
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data{};
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket socket) { ::close(socket); }
constexpr int kShutBoth = SHUT_RDWR;
// MSG_NOSIGNAL makes a send to a client that has gone away fail with an error instead of raising
// SIGPIPE, which would end the whole test process.
constexpr int kSendFlags = MSG_NOSIGNAL;
void StartSockets() {}
#endif

// Sockets stay out of the child processes that a test starts.
Socket NewSocket()
{
#ifdef SOCK_CLOEXEC
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    return ::socket(AF_INET, SOCK_STREAM, 0);
#endif
}

Socket Accept(Socket listener)
{
#ifdef SOCK_CLOEXEC
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
#else
    return ::accept(listener, nullptr, nullptr);
#endif
}

Socket ListenOnLoopback(int& port)
{
    StartSockets();
    const Socket listener = NewSocket();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener == kNoSocket || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    // Port 0 in the zeroed address lets the system choose a free port; getsockname reads back
    // which one it chose, and that becomes BaseUrl's port.
    port = ntohs(address.sin_port);
    return listener;
}

// Waits at most 50 ms for the socket to become readable.
bool Readable(Socket socket)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval wait{0, 50'000};
    // A result of 0 means the 50 ms passed with nothing to accept, so the caller loops and checks
    // stopping_ again.
    return ::select(static_cast<int>(socket + 1), &set, nullptr, nullptr, &wait) > 0;
}

}  // namespace

LoopbackPeer::LoopbackPeer(Handler handler) : handler_(std::move(handler))
{
    // The handle is kept as an integer wide enough for either platform's socket and cast back
    // where it is used.
    listener_ = static_cast<std::intptr_t>(ListenOnLoopback(port_));
    thread_ = std::thread([this] {
        const auto listener = static_cast<Socket>(listener_);
        while (!stopping_) {
            if (!Readable(listener)) continue;
            const Socket connection = Accept(listener);
            if (connection == kNoSocket) continue;
            // Only this thread appends to connections_, and the destructor reads it only after
            // joining this thread, so the vector needs no lock.
            connections_.emplace_back([this, connection] {
                std::string request;
                char buffer[4096];
                // Reads until the blank line that ends the head, and any body is left unread. If
                // the client closes or recv fails first, the handler gets whatever arrived so far.
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const int got = static_cast<int>(::recv(connection, buffer, sizeof buffer, 0));
                    if (got <= 0) break;
                    request.append(buffer, static_cast<std::size_t>(got));
                }
                // A nullopt answer keeps the connection open and silent until the peer stops, so
                // the client sees neither data nor a close.
                if (const std::optional<std::string> answer = handler_(request)) {
                    std::size_t sent = 0;
                    while (sent < answer->size()) {
                        const int put = static_cast<int>(::send(connection, answer->data() + sent,
                                                                static_cast<int>(answer->size() - sent), kSendFlags));
                        if (put <= 0) break;
                        sent += static_cast<std::size_t>(put);
                    }
                } else {
                    while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // silent
                }
                ::shutdown(connection, kShutBoth);
                CloseSocket(connection);
            });
        }
    });
}

LoopbackPeer::~LoopbackPeer()
{
    stopping_ = true;
    // Joining the listener thread first costs at most one 50 ms poll and ensures no connection
    // thread is added while connections_ is walked.
    thread_.join();
    for (std::thread& connection : connections_) connection.join();
    CloseSocket(static_cast<Socket>(listener_));
}

std::string TargetOf(const std::string& head)
{
    // For "GET /a HTTP/1.1" start is 4 and the result is "/a". If the head has no space, npos + 1
    // wraps to 0, the second find also gives npos, and the whole head comes back.
    const std::size_t start = head.find(' ') + 1;
    return head.substr(start, head.find(' ', start) - start);
}

std::string HttpAnswer(int status, const std::string& body, bool announceLength, const std::string& extraHeaders)
{
    // Any status other than 200 gets the reason phrase Other. HttpAnswer(404, "x") gives "HTTP/1.1
    // 404 Other", Content-Length: 1, Connection: close, the empty line, then x.
    std::string answer = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Other") + "\r\n";
    if (announceLength) answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return answer + "Connection: close\r\n" + extraHeaders + "\r\n" + body;
}

int RefusedPort()
{
    int port = 0;
    // Binds a free port and closes it at once, so a connection to that port is refused for as long
    // as nothing else takes it.
    CloseSocket(ListenOnLoopback(port));
    return port;
}

}  // namespace lexora::contract
