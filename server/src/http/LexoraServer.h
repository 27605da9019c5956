#pragma once
// The HTTP side: cpp-httplib tuned for many small keep-alive requests, handing
// every request to the ServiceRouter.

#include <atomic>
#include <memory>
#include <string>

#include "http/ConnectionLimits.h"

namespace lexora {

class ServiceRouter;
class TolerantServer;

class LexoraServer {
public:
    LexoraServer(size_t workerThreads, ConnectionLimits limits);
    ~LexoraServer();

    // Binds to `port`, or to a free port when it is 0; returns the port, or -1.
    int Bind(const std::string& address, int port);
    // Serves with `router` until Stop(); returns false if the server could not run.
    bool Run(const ServiceRouter& router);
    // Safe from any thread, also before Run has started listening.
    void Stop();
    bool IsRunning() const;

private:
    std::unique_ptr<TolerantServer> server_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> runActive_{false};
};

}  // namespace lexora
