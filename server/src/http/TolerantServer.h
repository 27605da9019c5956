#pragma once
// cpp-httplib refuses a request whose target holds a second "?" (400 before any
// handler runs), but the desktop program's text fetch appends "?&N" to addresses
// that already have a query: cs/sendinfo.asp?a=start&hs=X&v=1.0.25?&4711. This
// server reads each request line itself and sends every "?" after the first as
// "%3F" — the same character in a query — before cpp-httplib parses the line.
// Reading requests itself, it also keeps what one client can make it hold in bounds:
// the size of request lines and headers, the time a request may take to arrive, the
// connections open from one address, and a worker kept by an idle connection.

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "http/ConnectionLimits.h"

namespace lexora {

class TolerantServer : public httplib::Server {
public:
    // Each connection holds one of `workerThreads` workers while it is open.
    TolerantServer(size_t workerThreads, ConnectionLimits limits);

    // cpp-httplib listens with a backlog of 5: a burst of connections (a flood, or many programs
    // starting together) would make the kernel drop new clients' first packets, each then
    // retried only after a second or more. Call after binding.
    void WidenBacklog();

private:
    bool process_and_close_socket(socket_t sock) override;
    // Waits until the next request arrives; false on timeout, on server stop, or when the
    // connection has been idle a while and other connections wait for a worker.
    bool AwaitRequest(socket_t sock, const class RequestLineStream& stream) const;
    // Counts a connection from `address` (as ReportLimiter::AddressKey gives it); false, and
    // not counted, when that address has its limit open already.
    bool Admit(const std::string& address);
    void Release(const std::string& address);

    const ConnectionLimits limits_;
    std::atomic<int> waitingConnections_{0};
    std::mutex connectionsMutex_;
    std::unordered_map<std::string, size_t> connections_;  // open, by address; only addresses with some
};

}  // namespace lexora
