#pragma once
// What the user-interface thread's event loop waits on for a backend that is told
// things from outside (a signal, another process): a readable descriptor where the
// system has them, an event object's handle on Windows. The backend keeps it; the
// event loop only watches it and then asks the backend what arrived.

#include <cstdint>

namespace lexora {

using ReadyHandle = std::intptr_t;
inline constexpr ReadyHandle kNoReadyHandle = -1;

}  // namespace lexora
