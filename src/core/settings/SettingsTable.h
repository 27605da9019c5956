#pragma once
// Every setting the program and its updater keep: where it lives, its names, its
// kind and its default. Code names a setting by `Setting`; nothing else spells out
// a key or value name.

#include "settings/Registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lexora {

inline constexpr std::string_view kProgramKey = "Software\\Norvex\\LexoraDict";
inline constexpr std::string_view kBrowserMainKey = "Software\\Microsoft\\Internet Explorer\\Main";
inline constexpr std::string_view kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

enum class Setting {
    AppPath,
    Version,
    UpDateTime,
    Left,
    Top,
    Width,
    Height,
    OnTop,
    AutoPlay,
    AutoStart,
    DesktopLnk,
    StartMenuLnk,
    QuickLaunchLnk,
    StartPage,       // the browser's home page
    AutostartEntry,  // the machine-wide Run value
    LookupHotKey,    // the global look-up hotkey, "Ctrl+Alt+Z"; empty: none
    ScanMode,        // 1: a word selected anywhere is looked up in the pop-up
};

enum class SettingKind { Integer, Text };

struct SettingDefinition {
    Setting id;
    RootKey root;
    std::string_view key;
    std::string_view readName;   // value names compare without regard to case, so
    std::string_view writeName;  // "Height" and "height" are one value
    SettingKind kind;
    // The default of an integer read; nullopt where the reader computes it
    // (Left, Top) or where nobody reads the value.
    std::optional<std::int32_t> integerDefault;
};

std::span<const SettingDefinition> AllSettings();
const SettingDefinition& DefinitionOf(Setting setting);

// Typed access to the table through one clsRegistry.
class ProgramSettings {
public:
    explicit ProgramSettings(clsRegistry& registry) : registry_(registry) {}

    // The table's default when absent. A number stored as text reads as that
    // number; any other text reads as the default.
    std::int32_t ReadInteger(Setting setting) const;
    std::int32_t ReadInteger(Setting setting, std::int32_t defaultValue) const;
    // Empty text when absent; a stored number reads as its decimal text.
    std::string ReadText(Setting setting) const;
    // As ReadText, but nullopt when the value is absent, so that an empty value can mean something.
    std::optional<std::string> ReadTextIfPresent(Setting setting) const;

    bool Write(Setting setting, std::int32_t value);
    bool Write(Setting setting, const std::string& text);
    bool Delete(Setting setting);

private:
    clsRegistry& registry_;
};

}  // namespace lexora
