#pragma once
// Mouse button presses anywhere on the screen, in any application, without
// taking them from it: how a window that has no focus learns of a click outside.

#include <functional>

namespace lexora {

class PointerWatch {
public:
    virtual ~PointerWatch() = default;
    // Reports every press of a mouse button (not the wheel) until Stop(); false
    // when the desktop session does not tell the program of them.
    virtual bool Start(std::function<void()> pressed) = 0;
    virtual void Stop() = 0;
};

}  // namespace lexora
