#include "linux/X11PointerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace lexora {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// Buttons 4 to 7 are the wheel's: scrolling another window is no click.
bool IsWheel(std::uint32_t button)
{
    return button >= 4 && button <= 7;
}

}  // namespace

X11PointerWatch::X11PointerWatch()
{
    if (auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        connection_ = x11->connection();
    }
    if (connection_ == nullptr) {
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (extension == nullptr || extension->present == 0) {
        return;
    }
    // Raw events to other clients than the one clicked came with version 2.2. A
    // refused query means Qt has already asked for a later version on this
    // connection (the server lets no client go back); the selection itself tells then.
    std::unique_ptr<xcb_input_xi_query_version_reply_t, FreeDeleter> version(
        xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr));
    if (!version || version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2)) {
        opcode_ = extension->major_opcode;
    }
}

X11PointerWatch::~X11PointerWatch()
{
    Stop();
}

bool X11PointerWatch::Select(bool on)
{
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, on ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_input_xi_select_events_checked(connection_, root_, 1, &mask.head));
    const bool selected = error == nullptr;
    std::free(error);
    return selected;
}

bool X11PointerWatch::Start(std::function<void()> pressed)
{
    Stop();
    if (opcode_ == 0 || !Select(true)) {
        return false;
    }
    pressed_ = std::move(pressed);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void X11PointerWatch::Stop()
{
    if (!pressed_) {
        return;
    }
    pressed_ = nullptr;
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    Select(false);
}

bool X11PointerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!pressed_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC) {
        return false;
    }
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (generic->extension != opcode_ || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) {
        return false;
    }
    const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
    if (!IsWheel(raw->detail)) {
        QMetaObject::invokeMethod(&context_, [this] {
            // A copy: what the press does may unregister, which drops pressed_.
            if (const std::function<void()> pressed = pressed_) {
                pressed();
            }
        }, Qt::QueuedConnection);
    }
    return true;  // selected by this watch alone
}

}  // namespace lexora
