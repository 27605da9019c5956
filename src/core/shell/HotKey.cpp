/*
 * Parses hot-key text such as "Ctrl+Alt+Z" into modifier bits and a canonical key name, formats a
 * HotKey back to text, and decides which hot key a stored setting yields. ParseHotKey splits on
 * '+', reads every part but the last as a modifier and the last as the key. On any mistake it
 * returns a Chinese error message instead of a HotKey. HotKeyFromSetting uses the default when
 * nothing is stored and no hot key when the stored text is blank. When the text does not parse, it
 * keeps the current key together with the error.
 */
#include "shell/HotKey.h"

#include "base/AsciiText.h"

#include <array>
#include <vector>

namespace lexora {
namespace {

struct NamedModifier {
    std::string_view name;  // lower case
    HotKeyModifier bit;
};

// Several names share one bit, so "Ctrl+Control+X" is rejected as a repeated modifier.
constexpr std::array kModifierNames{
    NamedModifier{"ctrl", kCtrlModifier},   NamedModifier{"control", kCtrlModifier},
    NamedModifier{"alt", kAltModifier},     NamedModifier{"shift", kShiftModifier},
    NamedModifier{"super", kSuperModifier}, NamedModifier{"win", kSuperModifier},
    NamedModifier{"meta", kSuperModifier},
};

constexpr std::array<std::string_view, 16> kNamedKeys{
    "Space", "Escape", "Tab",  "Return", "Backspace", "Insert", "Delete", "Home",
    "End",   "PageUp", "PageDown", "Left", "Up",      "Right",  "Down",   "Pause",
};

// Other spellings of named keys, lower case.
struct KeyAlias {
    std::string_view alias;
    std::string_view name;
};
constexpr std::array kKeyAliases{
    KeyAlias{"esc", "Escape"},  KeyAlias{"enter", "Return"},  KeyAlias{"del", "Delete"},
    KeyAlias{"ins", "Insert"},  KeyAlias{"pgup", "PageUp"},   KeyAlias{"pgdown", "PageDown"},
    KeyAlias{"pgdn", "PageDown"},
};

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<unsigned> ModifierOf(std::string_view lower)
{
    for (const NamedModifier& modifier : kModifierNames) {
        if (modifier.name == lower) {
            return modifier.bit;
        }
    }
    return std::nullopt;
}

// The canonical key name, or nullopt.
std::optional<std::string> KeyOf(std::string_view part)
{
    const std::string lower = AsciiLower(part);
    // A single letter or digit becomes its upper-case form, e.g. "z" gives "Z" and "7" stays "7".
    if (part.size() == 1 && ((lower[0] >= 'a' && lower[0] <= 'z') || (lower[0] >= '0' && lower[0] <= '9'))) {
        return std::string(1, lower[0] >= 'a' ? static_cast<char>(lower[0] - 'a' + 'A') : lower[0]);
    }
    // Function keys F1 to F24: "f12" gives "F12", while "f25" and "f1x" give nothing.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f' && lower[1] >= '1' && lower[1] <= '9') {
        int number = lower[1] - '0';
        if (lower.size() == 3) {
            if (lower[2] < '0' || lower[2] > '9') {
                return std::nullopt;
            }
            number = number * 10 + (lower[2] - '0');
        }
        if (number >= 1 && number <= 24) {
            return "F" + std::to_string(number);
        }
        return std::nullopt;
    }
    // Named keys compare without regard to case, e.g. "pageup" gives "PageUp".
    for (const std::string_view name : kNamedKeys) {
        if (AsciiLower(name) == lower) {
            return std::string(name);
        }
    }
    for (const KeyAlias& alias : kKeyAliases) {
        if (alias.alias == lower) {
            return std::string(alias.name);
        }
    }
    return std::nullopt;
}

bool TypesText(const std::string& key)
{
    // A single character or Space produces typed text when pressed without a modifier.
    return key.size() == 1 || key == "Space";
}

}  // namespace

HotKey DefaultHotKey()
{
    return {kCtrlModifier | kAltModifier, "Z"};
}

std::variant<HotKey, std::string> ParseHotKey(std::string_view text)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t plus = text.find('+', start);
        // Each '+' starts a new part, and blanks around each part are trimmed. "Ctrl+" gives an
        // empty last part, and "Ctrl++Z" gives an empty middle part.
        parts.push_back(TrimBlanks(text.substr(start, plus == std::string_view::npos ? plus : plus - start)));
        if (plus == std::string_view::npos) {
            break;
        }
        start = plus + 1;
    }
    HotKey key;
    // Every part before the last must be a distinct modifier.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty()) {
            return std::string("“+”前后缺少按键");
        }
        const std::optional<unsigned> bit = ModifierOf(AsciiLower(parts[i]));
        if (!bit) {
            return "“" + std::string(parts[i]) + "”不是修饰键（Ctrl、Alt、Shift、Super）";
        }
        if ((key.modifiers & *bit) != 0) {
            return "修饰键“" + std::string(parts[i]) + "”重复";
        }
        key.modifiers |= *bit;
    }
    const std::string_view last = parts.back();
    if (last.empty()) {
        // Text with no '+' that is empty gets the no-key message; an empty part after a '+' gets
        // the missing-key message.
        return std::string(parts.size() == 1 ? "没有按键" : "“+”前后缺少按键");
    }
    if (ModifierOf(AsciiLower(last))) {
        return std::string("最后一项须是按键，不能是修饰键");
    }
    std::optional<std::string> name = KeyOf(last);
    if (!name) {
        return "不认识的按键“" + std::string(last) + "”";
    }
    key.key = std::move(*name);
    // Shift alone is not enough for a key that types text: "Shift+A" is rejected, while "Alt+A"
    // and "Shift+F5" are accepted.
    if (TypesText(key.key) && (key.modifiers & (kCtrlModifier | kAltModifier | kSuperModifier)) == 0) {
        return "按键“" + key.key + "”须与 Ctrl、Alt 或 Super 同按，否则会占用普通输入";
    }
    return key;
}

std::string HotKeyText(const HotKey& key)
{
    std::string text;
    // Modifiers always come out in the order Ctrl, Alt, Shift, Super, so a key parsed from
    // "alt+ctrl+z" formats as "Ctrl+Alt+Z".
    for (const auto& [bit, name] : {std::pair{kCtrlModifier, "Ctrl+"}, std::pair{kAltModifier, "Alt+"},
                                    std::pair{kShiftModifier, "Shift+"}, std::pair{kSuperModifier, "Super+"}}) {
        if ((key.modifiers & bit) != 0) {
            text += name;
        }
    }
    return text + key.key;
}

HotKeyChoice HotKeyFromSetting(const std::optional<std::string>& stored, const std::optional<HotKey>& current)
{
    if (!stored) {
        return {DefaultHotKey(), {}};
    }
    // A stored value made only of blanks means no hot key at all.
    if (TrimBlanks(*stored).empty()) {
        return {std::nullopt, {}};
    }
    std::variant<HotKey, std::string> parsed = ParseHotKey(*stored);
    if (auto* key = std::get_if<HotKey>(&parsed)) {
        return {std::move(*key), {}};
    }
    // On a parse error the hot key in use stays, and the message is returned with it.
    return {current, std::get<std::string>(parsed)};
}

}  // namespace lexora
