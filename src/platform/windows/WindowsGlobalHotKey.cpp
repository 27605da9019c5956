/*
 * Turns the program's HotKey into RegisterHotKey's modifier bits and virtual-key code, and keeps
 * one registration alive on a MessageThread of its own. Register first drops any earlier
 * registration, arms the PressRelay and starts the thread, whose handler passes on only WM_HOTKEY
 * with this object's id. It then calls RegisterHotKey on that thread, where the window lives.
 * Unregister disarms the relay, unregisters on the thread, and ends it.
 */
#include "windows/WindowsGlobalHotKey.h"

#include <array>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <utility>

namespace lexora {
namespace {

constexpr int kHotKeyId = 1;  // the one hotkey of the thread's window

}  // namespace

std::optional<WindowsHotKeyCode> WindowsHotKeyCodeOf(const HotKey& key)
{
    WindowsHotKeyCode code;
    code.modifiers |= (key.modifiers & kShiftModifier) != 0 ? MOD_SHIFT : 0;
    code.modifiers |= (key.modifiers & kCtrlModifier) != 0 ? MOD_CONTROL : 0;
    code.modifiers |= (key.modifiers & kAltModifier) != 0 ? MOD_ALT : 0;
    code.modifiers |= (key.modifiers & kSuperModifier) != 0 ? MOD_WIN : 0;
    const std::string& name = key.key;
    // Letters and digits are their own upper-case ASCII codes.
    if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
        code.virtualKey = static_cast<UINT>(name[0]);
        return code;
    }
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        // The round trip rejects odd forms: "F05" is not "F5", "Fx" gives 0, and "F25" is out of
        // range.
        if (number < 1 || number > 24 || name != "F" + std::to_string(number)) {
            return std::nullopt;
        }
        // VK_F1 to VK_F24 are consecutive codes, so "F12" is VK_F1 + 11.
        code.virtualKey = VK_F1 + static_cast<UINT>(number - 1);
        return code;
    }
    static constexpr std::array<std::pair<std::string_view, UINT>, 16> kNamed{{
        {"Space", VK_SPACE},   {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},       {"Return", VK_RETURN},
        {"Backspace", VK_BACK}, {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"Home", VK_HOME},
        {"End", VK_END},       {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Left", VK_LEFT},
        {"Up", VK_UP},         {"Right", VK_RIGHT},   {"Down", VK_DOWN},     {"Pause", VK_PAUSE},
    }};
    // Names match exactly, case included.
    for (const auto& [named, virtualKey] : kNamed) {
        if (named == name) {
            code.virtualKey = virtualKey;
            return code;
        }
    }
    return std::nullopt;
}

WindowsGlobalHotKey::WindowsGlobalHotKey() = default;

WindowsGlobalHotKey::WindowsGlobalHotKey(PostToThread post) : relay_(std::move(post)) {}

WindowsGlobalHotKey::~WindowsGlobalHotKey()
{
    Unregister();
}

HotKeyGrab WindowsGlobalHotKey::Register(const HotKey& key, std::function<void()> pressed)
{
    Unregister();
    const std::optional<WindowsHotKeyCode> code = WindowsHotKeyCodeOf(key);
    if (!code) {
        return HotKeyGrab::Unavailable;
    }
    const std::function<void()> report = relay_.Arm(std::move(pressed));
    try {
        // The lambda holds its own copy of report, so the thread's handler does not depend on this
        // frame.
        thread_.emplace([report](UINT message, WPARAM id, LPARAM) {
            if (message == WM_HOTKEY && id == kHotKeyId) {
                report();
            }
        });
    } catch (const std::system_error&) {
        // Disarming releases `pressed` when no thread could be made.
        relay_.Disarm();
        return HotKeyGrab::Unavailable;  // no thread for it
    }
    // With no window the error stays non-success, and the result is Unavailable.
    DWORD error = ERROR_INVALID_WINDOW_HANDLE;
    if (HWND window = thread_->Window()) {
        thread_->Call([&] {
            // MOD_NOREPEAT is always added to the user's modifiers.
            error = ::RegisterHotKey(window, kHotKeyId, code->modifiers | MOD_NOREPEAT, code->virtualKey)
                        ? ERROR_SUCCESS
                        : ::GetLastError();
        });
    }
    if (error != ERROR_SUCCESS) {
        // Tears down the thread and the relay, so a failed Register leaves nothing behind.
        Unregister();
        return error == ERROR_HOTKEY_ALREADY_REGISTERED ? HotKeyGrab::AlreadyTaken : HotKeyGrab::Unavailable;
    }
    return HotKeyGrab::Taken;
}

void WindowsGlobalHotKey::Unregister()
{
    // Runs on every Register and from the destructor; with no thread it only disarms the relay.
    relay_.Disarm();
    if (thread_) {
        if (HWND window = thread_->Window()) {
            // Unregistered on the window's own thread, as it was registered.
            thread_->Call([window] { ::UnregisterHotKey(window, kHotKeyId); });
        }
        thread_.reset();
    }
}

}  // namespace lexora
