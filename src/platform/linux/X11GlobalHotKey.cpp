/*
 * Grabs one key combination on the X server's root window so the program sees it whichever window
 * has focus, and calls back on its presses. Register turns the key name into a key code through
 * the keyboard map, grabs it with the modifiers once per Caps/Num Lock state, and keeps the
 * callback and a native event filter only if every grab is granted. The filter queues the callback
 * on context_ once per hold, and each Register starts by undoing the last.
 */
#include "linux/X11GlobalHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace lexora {
namespace {

// Caps Lock and Num Lock (Mod2 on every common keymap) change no hotkey.
constexpr std::array<std::uint16_t, 4> kLockStates{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Only these four bits are compared with modifiers_ in nativeEventFilter, so Lock, Mod2 and any
// other bits a press carries do not stop a match.
constexpr std::uint16_t kModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Maps the program's modifier flags to X masks, e.g. Ctrl+Alt gives XCB_MOD_MASK_CONTROL |
// XCB_MOD_MASK_1; any other flags are dropped.
std::uint16_t X11Modifiers(unsigned modifiers)
{
    std::uint16_t mask = 0;
    mask |= (modifiers & kShiftModifier) != 0 ? XCB_MOD_MASK_SHIFT : 0;
    mask |= (modifiers & kCtrlModifier) != 0 ? XCB_MOD_MASK_CONTROL : 0;
    mask |= (modifiers & kAltModifier) != 0 ? XCB_MOD_MASK_1 : 0;
    mask |= (modifiers & kSuperModifier) != 0 ? XCB_MOD_MASK_4 : 0;
    return mask;
}

// xcb replies are allocated with malloc and must be released with free.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

// The first key code whose keymap entry holds `symbol`.
std::optional<std::uint8_t> KeyCodeOf(xcb_connection_t* connection, std::uint32_t symbol)
{
    // The map covers every code from min_keycode to max_keycode, flattened: code c's column k sits
    // at c * perCode + k, bounded below by total.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, FreeDeleter> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) {
        return std::nullopt;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode && code * perCode + column < total; ++column) {
            if (symbols[code * perCode + column] == symbol) {
                return static_cast<std::uint8_t>(setup->min_keycode + code);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> X11KeySymbolOf(const std::string& key)
{
    // A capital letter maps to the lower-case character's code ("Z" gives 'z'), a digit to its own
    // character code.
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        return static_cast<std::uint32_t>(key[0] - 'A' + 'a');
    }
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        return static_cast<std::uint32_t>(key[0]);
    }
    if (key.size() >= 2 && key[0] == 'F') {
        // atoi gives 0 for anything that is not a number, which is refused; "F5" gives 0xFFBE + 4
        // = 0xFFC2.
        const int number = std::atoi(key.c_str() + 1);
        if (number >= 1 && number <= 24) {
            return 0xFFBEu + static_cast<std::uint32_t>(number - 1);
        }
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, std::uint32_t>, 16> kNamed{{
        {"Space", 0x0020},    {"Escape", 0xFF1B}, {"Tab", 0xFF09},    {"Return", 0xFF0D},
        {"Backspace", 0xFF08}, {"Insert", 0xFF63}, {"Delete", 0xFFFF}, {"Home", 0xFF50},
        {"End", 0xFF57},      {"PageUp", 0xFF55}, {"PageDown", 0xFF56}, {"Left", 0xFF51},
        {"Up", 0xFF52},       {"Right", 0xFF53},  {"Down", 0xFF54},   {"Pause", 0xFF13},
    }};
    for (const auto& [name, symbol] : kNamed) {
        if (name == key) {
            return symbol;
        }
    }
    return std::nullopt;
}

X11GlobalHotKey::X11GlobalHotKey()
{
    // nativeInterface gives null off X11, leaving connection_ null so Register answers
    // Unavailable; root_ is the first screen's root window.
    if (auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        connection_ = x11->connection();
    }
    if (connection_ != nullptr) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    Unregister();
}

HotKeyGrab X11GlobalHotKey::Register(const HotKey& key, std::function<void()> pressed)
{
    // Any earlier grab and filter go first, so one object holds at most one hotkey.
    Unregister();
    if (connection_ == nullptr) {
        return HotKeyGrab::Unavailable;
    }
    const std::optional<std::uint32_t> symbol = X11KeySymbolOf(key.key);
    const std::optional<std::uint8_t> code = symbol ? KeyCodeOf(connection_, *symbol) : std::nullopt;
    if (!code) {
        return HotKeyGrab::Unavailable;  // no such key on this keyboard
    }
    const std::uint16_t modifiers = X11Modifiers(key.modifiers);
    std::vector<xcb_void_cookie_t> grabs;
    for (const std::uint16_t locks : kLockStates) {
        grabs.push_back(xcb_grab_key_checked(connection_, 0, root_, modifiers | locks, *code,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (const xcb_void_cookie_t grab : grabs) {
        if (xcb_generic_error_t* error = xcb_request_check(connection_, grab)) {
            refused = true;
            std::free(error);
        }
    }
    // Stored before refusal is judged so that Ungrab, which needs keycode_ and modifiers_, can
    // release the grabs that were granted.
    keycode_ = code;
    modifiers_ = modifiers;
    if (refused) {
        Ungrab();  // the states that were granted go back: half a hotkey is none
        return HotKeyGrab::AlreadyTaken;
    }
    // Kept only on full success; Unregister removes the filter only while pressed_ is set.
    pressed_ = std::move(pressed);
    QCoreApplication::instance()->installNativeEventFilter(this);
    return HotKeyGrab::Taken;
}

void X11GlobalHotKey::Unregister()
{
    if (pressed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    pressed_ = nullptr;
    Ungrab();
}

void X11GlobalHotKey::Ungrab()
{
    if (connection_ == nullptr || !keycode_) {
        return;
    }
    for (const std::uint16_t locks : kLockStates) {
        xcb_ungrab_key(connection_, *keycode_, root_, modifiers_ | locks);
    }
    // The flush sends the ungrabs now instead of leaving them in xcb's buffer until the next
    // request.
    xcb_flush(connection_);
    keycode_.reset();
    down_ = false;
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (!keycode_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask clears the top bit, which marks an event sent by another client, so both kinds
    // compare by type.
    const std::uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Other keys or other modifiers pass through; returning true below keeps the hotkey's own
    // events from the rest of the application.
    if (key->detail != *keycode_ || (key->state & kModifierMask) != modifiers_) {
        if (type == XCB_KEY_RELEASE && key->detail == *keycode_) {
            down_ = false;  // released after a modifier was let go first
        }
        return false;
    }
    if (type == XCB_KEY_RELEASE) {
        down_ = false;
        return true;
    }
    // Autorepeat sends further presses while down_ stays true; they are swallowed without a call
    // until a release clears it.
    if (!down_) {
        down_ = true;
        // After the event: what the press does may open windows, which is no work
        // for the middle of the event dispatch.
        QMetaObject::invokeMethod(&context_, [this] {
            // A copy: what the press does may unregister, which drops pressed_.
            if (const std::function<void()> pressed = pressed_) {
                pressed();
            }
        }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace lexora
