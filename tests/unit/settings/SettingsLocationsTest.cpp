#include "linux/SettingsStack.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora {
namespace {

SettingsLocations LocationsWith(const std::map<std::string, std::string>& variables)
{
    return SettingsLocationsFrom([&](const std::string& name) -> std::optional<std::string> {
        const auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    });
}

TEST(SettingsLocationsTest, ConfigFolderComesFromXdgConfigHomeElseHome)
{
    struct Case {
        const char* label;
        std::map<std::string, std::string> variables;
        std::string configHome;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/u"}}, "/x/cfg"},
        {"trailing slash", {{"XDG_CONFIG_HOME", "/x/cfg/"}, {"HOME", "/home/u"}}, "/x/cfg"},
        {"empty XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config"},
        {"relative XDG_CONFIG_HOME is ignored", {{"XDG_CONFIG_HOME", "cfg"}, {"HOME", "/home/u/"}}, "/home/u/.config"},
        {"no XDG_CONFIG_HOME", {{"HOME", "/home/u"}}, "/home/u/.config"},
        {"home is the root", {{"HOME", "/"}}, "/.config"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const SettingsLocations locations = LocationsWith(c.variables);
        EXPECT_EQ(locations.settingsFolder, c.configHome + "/lexoradict");
        EXPECT_EQ(locations.autostartFolder, c.configHome + "/autostart");
    }
}

TEST(SettingsLocationsTest, WithoutHomeTheAccountsHomeFolderIsUsed)
{
    const SettingsLocations locations = LocationsWith({});
    ASSERT_FALSE(locations.settingsFolder.empty());
    EXPECT_EQ(locations.settingsFolder.front(), '/');
    EXPECT_TRUE(locations.settingsFolder.ends_with("/.config/lexoradict")) << locations.settingsFolder;
}

}  // namespace
}  // namespace lexora
