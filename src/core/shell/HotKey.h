#pragma once
// The global look-up hotkey: its text form as the settings keep it ("Ctrl+Alt+Z"),
// and the port a desktop backend implements to watch for it in every application.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace lexora {

enum HotKeyModifier : unsigned {
    kShiftModifier = 1,
    kCtrlModifier = 2,
    kAltModifier = 4,
    kSuperModifier = 8,
};

struct HotKey {
    unsigned modifiers = 0;  // HotKeyModifier bits
    // The key's canonical name: "A".."Z", "0".."9", "F1".."F24" or a named key
    // ("Space", "Escape", "Tab", "Return", "Backspace", "Insert", "Delete", "Home",
    // "End", "PageUp", "PageDown", "Left", "Up", "Right", "Down", "Pause").
    std::string key;
    bool operator==(const HotKey&) const = default;
};

// The hotkey when the settings hold none.
HotKey DefaultHotKey();

// "Ctrl+Alt+Z": modifiers (Ctrl or Control, Alt, Shift, Super, Win or Meta) in any
// order, then one key, joined by "+", blanks around the parts allowed, letters in
// any case. A key that types text (a letter, a digit, Space) needs Ctrl, Alt or
// Super, so that the hotkey never takes ordinary typing; function keys may stand
// alone. Anything else gives the reason in words.
std::variant<HotKey, std::string> ParseHotKey(std::string_view text);

// The canonical text: "Ctrl+Alt+Z".
std::string HotKeyText(const HotKey& key);

// What the stored "LookupHotKey" value asks for: nothing stored gives the default,
// a blank value turns the hotkey off (nullopt key), a value that does not parse
// keeps `current` (the hotkey in use) and says why in `problem`.
struct HotKeyChoice {
    std::optional<HotKey> key;
    std::string problem;  // empty when the stored value was used as it is
};
HotKeyChoice HotKeyFromSetting(const std::optional<std::string>& stored,
                               const std::optional<HotKey>& current = DefaultHotKey());

enum class HotKeyGrab {
    Taken,         // pressed anywhere, the hotkey now reaches the program
    AlreadyTaken,  // another program holds the same key
    Unavailable,   // the desktop session offers no way to watch for it
};

// A key combination watched for in every application of the session.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
    // Watches for `key` instead of any key registered before; `pressed` runs on the
    // user-interface thread at each press.
    virtual HotKeyGrab Register(const HotKey& key, std::function<void()> pressed) = 0;
    virtual void Unregister() = 0;
};

}  // namespace lexora
