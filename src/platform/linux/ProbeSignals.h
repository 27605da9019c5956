#pragma once
// The benchmark's hide and show requests as SIGUSR1 and SIGUSR2: the handler only
// writes one byte to a pipe, whose read end the user-interface thread watches.

#include "lifecycle/ProbeRequests.h"

#include <memory>

namespace lexora {

class ProbeSignals final : public ProbeRequests {
public:
    // Installs the handlers; nullptr when the pipe cannot be made.
    static std::unique_ptr<ProbeSignals> Install();
    // The pipe stays open for the life of the process: a signal that comes later
    // must not find it closed.
    ~ProbeSignals() override = default;

    ReadyHandle Ready() const override { return readFd_; }
    std::string Take() override;

private:
    explicit ProbeSignals(int readFd) : readFd_(readFd) {}
    int readFd_;
};

}  // namespace lexora
