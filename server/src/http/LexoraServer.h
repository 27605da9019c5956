#pragma once
// The HTTP side: a few event-loop threads (Boost.Asio), each connection an
// asynchronous state machine on one of them, every request handed to the
// ServiceRouter. Idle and slow connections hold no thread, only their socket.

#include <memory>
#include <string>

#include "http/ConnectionLimits.h"

namespace lexora {

class ServiceRouter;

class LexoraServer {
public:
    // `loopThreads` event loops serve the connections; 0: one per core.
    LexoraServer(size_t loopThreads, ConnectionLimits limits);
    ~LexoraServer();

    // Binds to `port`, or to a free port when it is 0; returns the port, or -1 (errno says why).
    int Bind(const std::string& address, int port);
    // Serves with `router` until Stop(); returns false if the server could not run.
    bool Run(const ServiceRouter& router);
    // Safe from any thread, also before Run has started listening. Takes no new connections,
    // closes idle ones, lets requests under way finish and answers them; Run then returns.
    void Stop();
    bool IsRunning() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lexora
