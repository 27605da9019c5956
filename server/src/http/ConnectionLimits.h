#pragma once
// What one client may hold of the server's workers, whatever it sends and however slowly.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace lexora {

struct ConnectionLimits {
    // A request (its line, headers and any body) must have arrived whole this long after its
    // first byte, however the client spreads its bytes; otherwise the connection is closed.
    std::chrono::milliseconds requestTime{std::chrono::seconds(5)};
    // Connections open at once from one peer address (IPv6: per /64); more are closed at once.
    size_t perAddress = 16;
    // Peers whose connections are not counted: load balancers, which all clients share.
    std::vector<std::string> unlimitedPeers;
};

}  // namespace lexora
