#pragma once
// The global hotkey on an X server: a passive grab of the key on the root window,
// once for each state of Caps Lock and Num Lock, and a filter of the application's
// native events that takes the presses.

#include "shell/HotKey.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace lexora {

class X11GlobalHotKey final : public GlobalHotKey, private QAbstractNativeEventFilter {
public:
    // On the application's own X connection; without one, Register gives Unavailable.
    X11GlobalHotKey();
    ~X11GlobalHotKey() override;
    X11GlobalHotKey(const X11GlobalHotKey&) = delete;
    X11GlobalHotKey& operator=(const X11GlobalHotKey&) = delete;

    HotKeyGrab Register(const HotKey& key, std::function<void()> pressed) override;
    void Unregister() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void Ungrab();

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::optional<std::uint8_t> keycode_;
    std::uint16_t modifiers_ = 0;
    bool down_ = false;  // held: the keyboard's repeats are no new presses
    std::function<void()> pressed_;
    QObject context_;    // queued presses end with the object
};

// The X key symbol of a key name of HotKey ("Z", "F5", "Escape"); nullopt for none.
std::optional<std::uint32_t> X11KeySymbolOf(const std::string& key);

}  // namespace lexora
