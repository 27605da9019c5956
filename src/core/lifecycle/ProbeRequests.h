#pragma once
// The benchmark's requests to a running program from outside (hide its windows,
// show them again), standing in for the tray's items. Only the benchmark build of
// the desktop uses them.

#include "base/ReadyHandle.h"

#include <string>

namespace lexora {

inline constexpr char kProbeHide = 'h';
inline constexpr char kProbeShow = 's';

class ProbeRequests {
public:
    virtual ~ProbeRequests() = default;
    // Ready while a request waits.
    virtual ReadyHandle Ready() const = 0;
    // The requests that arrived, oldest first: kProbeHide or kProbeShow each.
    virtual std::string Take() = 0;
};

}  // namespace lexora
