#pragma once
// Presses of the mouse buttons anywhere on the desktop: a low-level mouse hook
// (WH_MOUSE_LL) on a thread of the watch's own, whose message loop the system calls
// it through. The hook passes every click on to the application it was meant for.

#include "shell/PointerWatch.h"
#include "windows/MessageThread.h"

#include <memory>
#include <optional>

namespace lexora {

class WindowsPointerWatch final : public PointerWatch {
public:
    // Presses reach `pressed` on the thread that makes the object, through its
    // message loop; or through `post` when given.
    WindowsPointerWatch();
    explicit WindowsPointerWatch(PostToThread post);
    ~WindowsPointerWatch() override;
    WindowsPointerWatch(const WindowsPointerWatch&) = delete;
    WindowsPointerWatch& operator=(const WindowsPointerWatch&) = delete;

    // False when the hook was refused.
    bool Start(std::function<void()> pressed) override;
    // Unhooks and ends the watch's thread.
    void Stop() override;

private:
    PressRelay relay_;
    std::optional<MessageThread> thread_;  // while started
    HHOOK hook_ = nullptr;                 // set and cleared on thread_
    std::shared_ptr<const std::function<void()>> report_;  // what the hook calls
};

}  // namespace lexora
