#pragma once
// An HTTP peer on 127.0.0.1 on raw sockets, for Linux and Windows alike: for each
// request the handler gets the request's head (request line and headers) and
// returns the bytes to send; the connection is then closed. A handler that
// returns nullopt sends nothing and holds the connection until the peer stops.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lexora::contract {

class LoopbackPeer {
public:
    using Handler = std::function<std::optional<std::string>(const std::string& head)>;
    explicit LoopbackPeer(Handler handler);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    Handler handler_;
    std::intptr_t listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;
};

// The request target of a request head ("/cs/ver.txt").
std::string TargetOf(const std::string& head);

// A whole answer: status line, Content-Length unless `announceLength` is false,
// Connection: close, any extra header lines (each ending in CR LF), the body.
std::string HttpAnswer(int status, const std::string& body, bool announceLength = true,
                       const std::string& extraHeaders = {});

// A loopback port nothing listens on.
int RefusedPort();

}  // namespace lexora::contract
