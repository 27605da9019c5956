#pragma once
// Presses of the mouse buttons anywhere on an X server, from the input
// extension's raw events on the root window: they reach the program besides the
// application clicked, which keeps them.

#include "shell/PointerWatch.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

namespace lexora {

class X11PointerWatch final : public PointerWatch, private QAbstractNativeEventFilter {
public:
    X11PointerWatch();
    ~X11PointerWatch() override;
    X11PointerWatch(const X11PointerWatch&) = delete;
    X11PointerWatch& operator=(const X11PointerWatch&) = delete;

    bool Start(std::function<void()> pressed) override;
    void Stop() override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool Select(bool on);

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint8_t opcode_ = 0;  // the input extension's; 0 without it
    std::function<void()> pressed_;
    QObject context_;
};

}  // namespace lexora
