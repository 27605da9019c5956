/*
 * Checks TrayMenu. The tests cover its item list, its reaction to tray notifications with the main
 * window shown only while online, and the AutoStart, AutoPlay and ScanMode items that store
 * settings and report the new check marks. TrayRig reads online through a lambda so a test can
 * flip it midway. The rig also counts quit requests and records each scan-mode switch.
 */
#include "MainWindowTestDoubles.h"
#include "shell/TrayMenu.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

class FakePopup final : public PopupMenuPort {
public:
    void PopUpAtPointer() override { ++popups; }
    int popups = 0;
};

struct TrayRig {
    WordsRig words{0, {"apple"}};
    FakeWindow window;
    FakePopup popup;
    bool online = true;
    int quits = 0;
    std::vector<bool> scanSwitches;
    // "/home/u/my apps" is the folder the autostart entry is built from.
    TrayMenu menu{window, words.balloon, popup, words.settings, words.words, [this] { return online; },
                  "/home/u/my apps", {{}, {}, {}, [this] { ++quits; }, [this](bool on) { scanSwitches.push_back(on); }}};
};

TEST(TrayMenu, ItemsInOrderWithTheHiddenOptionsItem)
{
    std::vector<std::string> captions;
    for (const TrayMenuEntry& entry : TrayMenuEntries()) {
        // Hidden entries show as "(hidden)", and "-" entries are separators.
        captions.emplace_back(entry.visible ? entry.caption : "(hidden)");
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"主窗口(&M)", "(hidden)", "开机启动(&A)", "空闲自动背单词(&F)..",
                                                  "划词释义(&S)", "-", "检查更新(&U)..", "关于(&A)...", "-",
                                                  "退出程序(&Q)"}));
}

TEST(TrayMenu, ClicksShowTheWindowOnlyWhileOnline)
{
    TrayRig rig;
    // Left button down and left double click each show the window. Mouse move and left button up
    // do nothing.
    rig.menu.Notification(TrayNotification::LeftButtonDown);
    rig.menu.Notification(TrayNotification::LeftDoubleClick);
    rig.menu.Notification(TrayNotification::MouseMove);
    rig.menu.Notification(TrayNotification::LeftButtonUp);
    EXPECT_EQ(rig.window.calls, (std::vector<std::string>{"show", "show"}));

    rig.online = false;
    // While offline, both the click and the ShowMain item put up a balloon instead of showing the
    // window, giving two balloons.
    rig.menu.Notification(TrayNotification::LeftButtonDown);
    rig.menu.Choose(TrayMenuItem::ShowMain);
    EXPECT_EQ(rig.window.calls.size(), 2u);
    ASSERT_EQ(rig.words.balloon.balloons.size(), 2u);
    EXPECT_EQ(rig.words.balloon.balloons[0].text, "Lexora桌面版已启动，网络尚未联通，程序暂时无法使用！");
    EXPECT_EQ(rig.words.balloon.balloons[0].title, "友情提示");

    rig.menu.Notification(TrayNotification::RightButtonDown);
    EXPECT_EQ(rig.popup.popups, 1);
    rig.menu.Choose(TrayMenuItem::Quit);
    EXPECT_EQ(rig.quits, 1);
}

TEST(TrayMenu, AutostartFollowsTheSettingNotTheRunValue)
{
    TrayRig rig;
    // A stale entry pointing elsewhere does not make the item checked. The check follows the
    // AutoStart setting.
    rig.words.settings.Write(Setting::AutostartEntry, std::string("/old/place/lexoradict -bg"));
    EXPECT_FALSE(rig.menu.ReadChecks().autoStart);

    EXPECT_TRUE(rig.menu.Choose(TrayMenuItem::AutoStart).autoStart);
    // The entry is the folder plus "/lexoradict -bg", with the space in the folder left as it is.
    EXPECT_EQ(rig.words.settings.ReadText(Setting::AutostartEntry), "/home/u/my apps/lexoradict -bg");
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::AutoStart), 1);

    EXPECT_FALSE(rig.menu.Choose(TrayMenuItem::AutoStart).autoStart);
    // Unchecking empties the entry and stores 0.
    EXPECT_EQ(rig.words.settings.ReadText(Setting::AutostartEntry), "");
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::AutoStart), 0);
}

TEST(TrayMenu, AutoPlaySwitchStoresAndStartsOrStopsTheReplay)
{
    TrayRig rig;
    rig.words.LoadWindow();
    // The rig starts with auto play 0, so the replay is Off until the item turns it on.
    EXPECT_EQ(rig.words.words.Replay().State(), ReplayState::Off);
    EXPECT_TRUE(rig.menu.Choose(TrayMenuItem::AutoPlay).autoPlay);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::AutoPlay), 1);
    EXPECT_EQ(rig.words.words.Replay().State(), ReplayState::Watching);
    EXPECT_FALSE(rig.menu.Choose(TrayMenuItem::AutoPlay).autoPlay);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::AutoPlay), 0);
    EXPECT_EQ(rig.words.words.Replay().State(), ReplayState::Off);
}

TEST(TrayMenu, ScanModeSwitchStoresTheSettingAndTellsTheLookUp)
{
    TrayRig rig;
    EXPECT_FALSE(rig.menu.ReadChecks().scanMode);
    EXPECT_TRUE(rig.menu.Choose(TrayMenuItem::ScanMode).scanMode);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::ScanMode), 1);
    EXPECT_TRUE(rig.menu.ReadChecks().scanMode);
    EXPECT_FALSE(rig.menu.Choose(TrayMenuItem::ScanMode).scanMode);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::ScanMode), 0);
    // The callback receives each new state in the order the item was chosen.
    EXPECT_EQ(rig.scanSwitches, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace lexora::testing
