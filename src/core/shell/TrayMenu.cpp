/*
 * Handles the tray icon's clicks and its pop-up menu. A left press or double click shows the main
 * window when `isOnline_` returns true, and otherwise shows a balloon. A right press re-reads the
 * check marks from the settings before the menu pops up. `Choose` sends each item either to a
 * toggle or to an optional callback in `actions_`, then returns the cached `checks_`. Each toggle
 * flips a stored 0/1 setting, updates `checks_` to match and then notifies the words controller or
 * the `scanModeSwitched` callback.
 */
#include "shell/TrayMenu.h"

#include "mainwindow/OnlineMonitor.h"
#include "settings/SettingsTable.h"
#include "words/WordsController.h"

namespace lexora {

const std::vector<TrayMenuEntry>& TrayMenuEntries()
{
    // Built once on the first call and kept for the program's life, in menu order. Options is the
    // one hidden entry, and only the three switches are checkable.
    static const std::vector<TrayMenuEntry> entries{
        {TrayMenuItem::ShowMain, "主窗口(&M)", true, false},
        {TrayMenuItem::Options, "配置(&O)..", false, false},
        {TrayMenuItem::AutoStart, "开机启动(&A)", true, true},
        {TrayMenuItem::AutoPlay, "空闲自动背单词(&F)..", true, true},
        {TrayMenuItem::ScanMode, "划词释义(&S)", true, true},
        {TrayMenuItem::Separator1, "-", true, false},
        {TrayMenuItem::Update, "检查更新(&U)..", true, false},
        {TrayMenuItem::About, "关于(&A)...", true, false},
        {TrayMenuItem::Separator2, "-", true, false},
        {TrayMenuItem::Quit, "退出程序(&Q)", true, false},
    };
    return entries;
}

std::string OfflineBalloonText()
{
    return std::string(kProductName) + "已启动，网络尚未联通，程序暂时无法使用！";
}

std::string AutostartCommand(std::string_view programFolder)
{
    // The folder is used as given, so "/opt/x" gives "/opt/x/lexoradict -bg" and a trailing slash
    // is kept, doubling the separator.
    return std::string(programFolder) + "/lexoradict -bg";
}

TrayMenu::TrayMenu(WindowControl& window, TrayBalloon& balloon, PopupMenuPort& menu, ProgramSettings& settings,
                   WordsController& words, std::function<bool()> isOnline, std::string programFolder,
                   TrayMenuActions actions)
    : window_(window),
      balloon_(balloon),
      menu_(menu),
      settings_(settings),
      words_(words),
      isOnline_(std::move(isOnline)),
      programFolder_(std::move(programFolder)),
      actions_(std::move(actions)),
      checks_(ReadChecks())
{
}

void TrayMenu::Notification(TrayNotification notification)
{
    // MouseMove, LeftButtonUp and any other value fall to the default and do nothing.
    switch (notification) {
    case TrayNotification::LeftButtonDown:
    case TrayNotification::LeftDoubleClick:
        ShowMainWindow();
        break;
    case TrayNotification::RightButtonDown:
        // Re-read on each right press so the marks follow values written to the settings since the
        // last read.
        checks_ = ReadChecks();
        menu_.PopUpAtPointer();
        break;
    default:
        break;
    }
}

TrayMenuChecks TrayMenu::ReadChecks() const
{
    // Only a stored value of exactly 1 counts as on; 0 or any other integer shows unchecked.
    return {settings_.ReadInteger(Setting::AutoStart) == 1, settings_.ReadInteger(Setting::AutoPlay) == 1,
            settings_.ReadInteger(Setting::ScanMode) == 1};
}

TrayMenuChecks TrayMenu::Choose(TrayMenuItem item)
{
    switch (item) {
    case TrayMenuItem::ShowMain: ShowMainWindow(); break;
    // An unset callback is skipped, so the item then does nothing.
    case TrayMenuItem::Options: if (actions_.showOptions) actions_.showOptions(); break;
    case TrayMenuItem::AutoStart: ToggleAutoStart(); break;
    case TrayMenuItem::AutoPlay: ToggleAutoPlay(); break;
    case TrayMenuItem::ScanMode: ToggleScanMode(); break;
    case TrayMenuItem::Update: if (actions_.checkForUpdate) actions_.checkForUpdate(); break;
    case TrayMenuItem::About: if (actions_.showAbout) actions_.showAbout(); break;
    case TrayMenuItem::Quit: if (actions_.exitProgram) actions_.exitProgram(); break;
    case TrayMenuItem::Separator1:
    case TrayMenuItem::Separator2:
        break;
    }
    // Returns the cache, which only the three toggles change here; other items return the marks as
    // last read.
    return checks_;
}

void TrayMenu::ShowMainWindow()
{
    // Asked on every show; while it returns false the window stays hidden and only the balloon
    // appears.
    if (isOnline_()) {
        window_.ShowNormal();
    } else {
        balloon_.ShowBalloon(OfflineBalloonText(), std::string(kFriendlyReminder), BalloonIcon::Information);
    }
}

void TrayMenu::ToggleAutoStart()
{
    // Decided by the AutoStart setting, not by whether the Run value exists.
    if (settings_.ReadInteger(Setting::AutoStart) == 1) {
        // The Run entry is removed before the flag is cleared, and written before the flag is set.
        settings_.Delete(Setting::AutostartEntry);
        settings_.Write(Setting::AutoStart, 0);
        checks_.autoStart = false;
    } else {
        settings_.Write(Setting::AutostartEntry, AutostartCommand(programFolder_));
        settings_.Write(Setting::AutoStart, 1);
        checks_.autoStart = true;
    }
}

void TrayMenu::ToggleAutoPlay()
{
    // Any stored value other than 1 turns the switch on, so 2 becomes 1.
    const bool on = settings_.ReadInteger(Setting::AutoPlay) != 1;
    settings_.Write(Setting::AutoPlay, on ? 1 : 0);
    checks_.autoPlay = on;
    // Told only after the new value is stored and the cached mark is updated.
    words_.AutoPlaySwitched(on);
}

void TrayMenu::ToggleScanMode()
{
    const bool on = settings_.ReadInteger(Setting::ScanMode) != 1;
    settings_.Write(Setting::ScanMode, on ? 1 : 0);
    checks_.scanMode = on;
    // Optional: with no callback, only the stored setting and the mark change.
    if (actions_.scanModeSwitched) {
        actions_.scanModeSwitched(on);
    }
}

}  // namespace lexora
