#pragma once
// The global hotkey on Windows: RegisterHotKey on a message-only window of a thread
// of the backend's own, whose message loop takes the WM_HOTKEY messages; each
// press is handed to the user-interface thread.

#include "shell/HotKey.h"
#include "windows/MessageThread.h"

#include <optional>

namespace lexora {

// A hotkey as RegisterHotKey takes it: MOD_* bits and a virtual-key code.
struct WindowsHotKeyCode {
    UINT modifiers = 0;
    UINT virtualKey = 0;
    bool operator==(const WindowsHotKeyCode&) const = default;
};

// The MOD_* bits and virtual-key code of `key`; nullopt for a key name that has none.
std::optional<WindowsHotKeyCode> WindowsHotKeyCodeOf(const HotKey& key);

class WindowsGlobalHotKey final : public GlobalHotKey {
public:
    // Presses reach `pressed` on the thread that makes the object, through its
    // message loop; or through `post` when given.
    WindowsGlobalHotKey();
    explicit WindowsGlobalHotKey(PostToThread post);
    ~WindowsGlobalHotKey() override;
    WindowsGlobalHotKey(const WindowsGlobalHotKey&) = delete;
    WindowsGlobalHotKey& operator=(const WindowsGlobalHotKey&) = delete;

    // Taken; AlreadyTaken when another program (or this one) registered the same
    // combination; Unavailable for a key without a virtual-key code or any other refusal.
    // A key held down is one press: its repeats are none (MOD_NOREPEAT; Wine ignores it).
    HotKeyGrab Register(const HotKey& key, std::function<void()> pressed) override;
    void Unregister() override;

private:
    PressRelay relay_;
    std::optional<MessageThread> thread_;  // while a hotkey is registered
};

}  // namespace lexora
