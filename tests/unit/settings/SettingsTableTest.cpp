#include "settings/MemoryRegistryBackend.h"
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

const std::string kProgram = "Software\\Norvex\\LexoraDict";

class ProgramSettingsTest : public ::testing::Test {
protected:
    RegistryQuery Raw(RootKey root, const std::string& key, const std::string& name)
    {
        return backend_.QueryValue(root, key, name, 1 << 16);
    }

    MemoryRegistryBackend backend_;
    clsRegistry registry_{backend_, [](const std::string&) { return std::nullopt; }};
    ProgramSettings settings_{registry_};
};

TEST_F(ProgramSettingsTest, EmptyStoreReadsTheTabledDefaults)
{
    const std::pair<Setting, std::int32_t> integers[] = {
        {Setting::Width, 7620},    {Setting::Height, 4860},       {Setting::OnTop, 0},
        {Setting::AutoPlay, 0},    {Setting::AutoStart, 0},       {Setting::DesktopLnk, 0},
        {Setting::StartMenuLnk, 0}, {Setting::QuickLaunchLnk, 0},
    };
    for (const auto& [setting, expected] : integers) {
        EXPECT_EQ(settings_.ReadInteger(setting), expected) << DefinitionOf(setting).readName;
    }
    // Left and Top have computed defaults: the caller passes them.
    EXPECT_EQ(settings_.ReadInteger(Setting::Left, 1234), 1234);
    EXPECT_EQ(settings_.ReadInteger(Setting::Top, -5), -5);
    EXPECT_EQ(settings_.ReadText(Setting::AppPath), "");
    EXPECT_EQ(settings_.ReadText(Setting::Version), "");
}

TEST_F(ProgramSettingsTest, EverySettingIsWrittenWhereOthersLookForIt)
{
    struct Case {
        Setting setting;
        RootKey root;
        std::string key;
        std::string name;
        bool text;
    };
    const std::string ie = "Software\\Microsoft\\Internet Explorer\\Main";
    const std::string run = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    const auto user = RootKey::CurrentUser;
    const Case cases[] = {
        {Setting::AppPath, user, kProgram, "AppPath", true},
        {Setting::Version, user, kProgram, "Version", true},
        {Setting::UpDateTime, user, kProgram, "UpDateTime", true},
        {Setting::Left, user, kProgram, "Left", false},
        {Setting::Top, user, kProgram, "Top", false},
        {Setting::Width, user, kProgram, "Width", false},
        {Setting::Height, user, kProgram, "height", false},
        {Setting::OnTop, user, kProgram, "OnTop", false},
        {Setting::AutoPlay, user, kProgram, "AutoPlay", false},
        {Setting::AutoStart, user, kProgram, "AutoStart", false},
        {Setting::DesktopLnk, user, kProgram, "DesktopLnk", false},
        {Setting::StartMenuLnk, user, kProgram, "StartMenuLnk", false},
        {Setting::QuickLaunchLnk, user, kProgram, "QuickLaunchLnk", false},
        {Setting::StartPage, user, ie, "Start Page", true},
        {Setting::AutostartEntry, RootKey::LocalMachine, run, "LexoraDict", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expectedType = c.text ? RegType::Sz : RegType::Dword;
        EXPECT_EQ(DefinitionOf(c.setting).kind == SettingKind::Text, c.text);
        EXPECT_TRUE(c.text ? settings_.Write(c.setting, std::string("v")) : settings_.Write(c.setting, 1));
        const RegistryQuery stored = Raw(c.root, c.key, c.name);
        ASSERT_EQ(stored.status, RegistryQuery::Status::Ok);
        EXPECT_EQ(stored.type, static_cast<std::uint32_t>(expectedType));
    }
}

TEST_F(ProgramSettingsTest, HeightIsWrittenAsLowerCaseAndReadAsCapitalisedAsOneValue)
{
    settings_.Write(Setting::Height, 3000);
    EXPECT_EQ(settings_.ReadInteger(Setting::Height), 3000);
    backend_.SetValue(RootKey::CurrentUser, kProgram, "Height", 4, std::vector<std::uint8_t>{0x10, 0x27, 0, 0});
    EXPECT_EQ(settings_.ReadInteger(Setting::Height), 10000);
}

TEST_F(ProgramSettingsTest, ReadsConvertBetweenNumberAndText)
{
    struct Case {
        const char* stored;
        std::int32_t expected;
    };
    const Case cases[] = {{"12", 12}, {" -7 ", -7}, {"abc", 7620}, {"", 7620}, {"99999999999", 7620}, {"1.5", 7620}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        registry_.SetRegistryValue(RootKey::CurrentUser, kProgram, "Width", std::string(c.stored));
        EXPECT_EQ(settings_.ReadInteger(Setting::Width), c.expected);
    }
    settings_.Write(Setting::AppPath, 5);
    EXPECT_EQ(settings_.ReadText(Setting::AppPath), "5");
}

TEST_F(ProgramSettingsTest, DeletingTheAutostartEntry)
{
    EXPECT_FALSE(settings_.Delete(Setting::AutostartEntry));
    settings_.Write(Setting::AutostartEntry, std::string("/opt/lexora/lexoradict -bg"));
    EXPECT_EQ(settings_.ReadText(Setting::AutostartEntry), "/opt/lexora/lexoradict -bg");
    EXPECT_TRUE(settings_.Delete(Setting::AutostartEntry));
    EXPECT_EQ(settings_.ReadText(Setting::AutostartEntry), "");
    EXPECT_FALSE(settings_.Delete(Setting::AutostartEntry));
}

}  // namespace
}  // namespace lexora
