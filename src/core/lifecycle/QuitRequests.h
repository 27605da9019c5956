#pragma once
// Requests from outside the windows to end the program (on Linux SIGTERM, SIGINT and
// SIGHUP; on Windows a console's Ctrl+C, Ctrl+Break or its closing). The
// user-interface thread watches Ready() and runs the one shutdown there.

#include "base/ReadyHandle.h"

namespace lexora {

class QuitRequests {
public:
    virtual ~QuitRequests() = default;
    // Ready while a request waits.
    virtual ReadyHandle Ready() const = 0;
    // Takes what waits; true when at least one request had arrived.
    virtual bool TakeRequests() = 0;
};

}  // namespace lexora
