/*
 * Defines every setting in one table and reads and writes the settings through clsRegistry.
 * DefinitionOf indexes the array by the enum value. ProgramSettings reads with readName, and
 * writes and deletes with writeName. It converts between stored numbers and text, so either stored
 * form reads as the kind asked for.
 */
#include "settings/SettingsTable.h"

#include <array>
#include <charconv>

namespace lexora {
namespace {

using enum Setting;
constexpr auto kUser = RootKey::CurrentUser;
constexpr auto kInteger = SettingKind::Integer;
constexpr auto kText = SettingKind::Text;

// Entries must stay in the declaration order of Setting, because DefinitionOf uses the enum value
// as the index. Height reads "Height" and writes "height"; the case-insensitive names make these
// one value.
constexpr std::array kSettings{
    SettingDefinition{AppPath, kUser, kProgramKey, "AppPath", "AppPath", kText, std::nullopt},
    SettingDefinition{Version, kUser, kProgramKey, "Version", "Version", kText, std::nullopt},
    SettingDefinition{UpDateTime, kUser, kProgramKey, "UpDateTime", "UpDateTime", kText, std::nullopt},
    SettingDefinition{Left, kUser, kProgramKey, "Left", "Left", kInteger, std::nullopt},
    SettingDefinition{Top, kUser, kProgramKey, "Top", "Top", kInteger, std::nullopt},
    SettingDefinition{Width, kUser, kProgramKey, "Width", "Width", kInteger, 7620},
    SettingDefinition{Height, kUser, kProgramKey, "Height", "height", kInteger, 4860},
    SettingDefinition{OnTop, kUser, kProgramKey, "OnTop", "OnTop", kInteger, 0},
    SettingDefinition{AutoPlay, kUser, kProgramKey, "AutoPlay", "AutoPlay", kInteger, 0},
    SettingDefinition{AutoStart, kUser, kProgramKey, "AutoStart", "AutoStart", kInteger, 0},
    SettingDefinition{DesktopLnk, kUser, kProgramKey, "DesktopLnk", "DesktopLnk", kInteger, 0},
    SettingDefinition{StartMenuLnk, kUser, kProgramKey, "StartMenuLnk", "StartMenuLnk", kInteger, 0},
    SettingDefinition{QuickLaunchLnk, kUser, kProgramKey, "QuickLaunchLnk", "QuickLaunchLnk", kInteger, 0},
    SettingDefinition{StartPage, kUser, kBrowserMainKey, "Start Page", "Start Page", kText, std::nullopt},
    SettingDefinition{AutostartEntry, RootKey::LocalMachine, kRunKey, "LexoraDict", "LexoraDict", kText,
                      std::nullopt},
    SettingDefinition{LookupHotKey, kUser, kProgramKey, "LookupHotKey", "LookupHotKey", kText, std::nullopt},
    SettingDefinition{ScanMode, kUser, kProgramKey, "ScanMode", "ScanMode", kInteger, 0},
};

std::optional<std::int32_t> ParseInteger(const std::string& text)
{
    // Only spaces are trimmed; a tab or other blank makes the parse fail.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    if (first == std::string::npos) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // Trailing text, a leading '+', a decimal point or a number outside the int32 range all give
    // nullopt. For example, " 42 " gives 42, while "+42" and "4x" give nothing.
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

std::span<const SettingDefinition> AllSettings()
{
    return kSettings;
}

const SettingDefinition& DefinitionOf(Setting setting)
{
    return kSettings[static_cast<std::size_t>(setting)];
}

std::int32_t ProgramSettings::ReadInteger(Setting setting) const
{
    // A setting without a table default reads with 0.
    return ReadInteger(setting, DefinitionOf(setting).integerDefault.value_or(0));
}

std::int32_t ProgramSettings::ReadInteger(Setting setting, std::int32_t defaultValue) const
{
    const SettingDefinition& definition = DefinitionOf(setting);
    // The default also goes to the registry, so an absent value or an unhandled stored type comes
    // back as defaultValue itself.
    const RegistryValue value = registry_.GetRegistryValue(definition.root, std::string(definition.key),
                                                           std::string(definition.readName), defaultValue);
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        // Text that is not a number falls back to the default, e.g. "abc" reads as 0 for OnTop.
        return ParseInteger(*text).value_or(defaultValue);
    }
    return defaultValue;
}

std::string ProgramSettings::ReadText(Setting setting) const
{
    return ReadTextIfPresent(setting).value_or(std::string());
}

std::optional<std::string> ProgramSettings::ReadTextIfPresent(Setting setting) const
{
    const SettingDefinition& definition = DefinitionOf(setting);
    // No default is passed, so an absent value comes back as monostate and becomes nullopt. A
    // stored empty string still reads as empty text.
    const RegistryValue value = registry_.GetRegistryValue(definition.root, std::string(definition.key),
                                                           std::string(definition.readName));
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    return std::nullopt;
}

bool ProgramSettings::Write(Setting setting, std::int32_t value)
{
    const SettingDefinition& definition = DefinitionOf(setting);
    // An int32 is always stored as a Dword.
    return registry_.SetRegistryValue(definition.root, std::string(definition.key),
                                      std::string(definition.writeName), value);
}

bool ProgramSettings::Write(Setting setting, const std::string& text)
{
    const SettingDefinition& definition = DefinitionOf(setting);
    // Text is written with flag 0, so every text written through this class is stored as a plain
    // string.
    return registry_.SetRegistryValue(definition.root, std::string(definition.key),
                                      std::string(definition.writeName), text);
}

bool ProgramSettings::Delete(Setting setting)
{
    const SettingDefinition& definition = DefinitionOf(setting);
    // Only the value is deleted; its key stays.
    return registry_.DeleteRegistryValueOrKey(definition.root, std::string(definition.key),
                                              std::string(definition.writeName));
}

}  // namespace lexora
