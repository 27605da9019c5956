#pragma once
// The notification-area icon's clicks and its pop-up menu: the main window, the
// two switches (start with the desktop session, idle replay), the update check,
// the about box and quit.

#include "mainwindow/MainWindowPorts.h"
#include "words/WordPorts.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class ProgramSettings;
class WordsController;

// The icon's mouse notifications, numbered as the platform's mouse messages.
enum class TrayNotification : int {
    MouseMove = 512,
    LeftButtonDown = 513,
    LeftButtonUp = 514,
    LeftDoubleClick = 515,
    RightButtonDown = 516,
};

enum class TrayMenuItem {
    ShowMain,
    Options,
    AutoStart,
    AutoPlay,
    ScanMode,
    Separator1,
    Update,
    About,
    Separator2,
    Quit,
};

struct TrayMenuEntry {
    TrayMenuItem item;
    std::string_view caption;  // "-" for a separator
    bool visible;
    bool checkable;
};
// The menu's items in order.
const std::vector<TrayMenuEntry>& TrayMenuEntries();

// The text of the balloon shown instead of the window while the service is away.
std::string OfflineBalloonText();
// The Run value that starts the program hidden with the desktop session.
std::string AutostartCommand(std::string_view programFolder);

class PopupMenuPort {
public:
    virtual ~PopupMenuPort() = default;
    // At the pointer, after the main window was brought to the front.
    virtual void PopUpAtPointer() = 0;
};

struct TrayMenuChecks {
    bool autoStart = false;
    bool autoPlay = false;
    bool scanMode = false;
};

struct TrayMenuActions {
    std::function<void()> checkForUpdate;
    std::function<void()> showAbout;
    std::function<void()> showOptions;
    std::function<void()> exitProgram;
    // After the ScanMode setting was stored.
    std::function<void(bool on)> scanModeSwitched;
};

class TrayMenu {
public:
    TrayMenu(WindowControl& window, TrayBalloon& balloon, PopupMenuPort& menu, ProgramSettings& settings,
             WordsController& words, std::function<bool()> isOnline, std::string programFolder,
             TrayMenuActions actions);

    void Notification(TrayNotification notification);

    // The check marks as the menu's form reads them when it loads.
    TrayMenuChecks ReadChecks() const;

    // A menu item was chosen. Returns the check marks afterwards.
    TrayMenuChecks Choose(TrayMenuItem item);

private:
    void ShowMainWindow();
    void ToggleAutoStart();
    void ToggleAutoPlay();
    void ToggleScanMode();

    WindowControl& window_;
    TrayBalloon& balloon_;
    PopupMenuPort& menu_;
    ProgramSettings& settings_;
    WordsController& words_;
    std::function<bool()> isOnline_;
    std::string programFolder_;
    TrayMenuActions actions_;
    TrayMenuChecks checks_;
};

}  // namespace lexora
