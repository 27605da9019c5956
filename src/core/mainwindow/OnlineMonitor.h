#pragma once
// Keeps IsOnline current: every three seconds the service's base address is
// probed (away from the user-interface thread, one probe at a time); a change is
// told through the tray icon and a balloon, a lost service hides the window and a
// returning one reloads both browser views.

#include "base/TaskRunner.h"
#include "base/Timer.h"
#include "mainwindow/MainWindowPorts.h"
#include "words/WordPorts.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lexora {

class ServiceCatalogue;

inline constexpr std::chrono::milliseconds kOnlineProbeInterval{3000};
inline constexpr std::string_view kProductName = "Lexora桌面版";
inline constexpr std::string_view kTrayTip = kProductName;
inline constexpr std::string_view kFriendlyReminder = "友情提示";
inline constexpr std::string_view kConnectedBalloon = "网络已连接！";
inline constexpr std::string_view kDisconnectedBalloon = "网络已断开，程序暂时无法使用！";

struct OnlineMonitorPorts {
    TaskRunner& runner;
    TrayIconPort& tray;
    TrayBalloon& balloon;
    BrowserView& web;
    BrowserView& webad;
    WindowControl& window;
};

class OnlineMonitor {
public:
    // `probe` fetches the base address and returns the reply's text (empty on any
    // failure); it runs on the runner's worker.
    OnlineMonitor(OnlineMonitorPorts ports, const ServiceCatalogue& catalogue, std::function<std::string()> probe,
                  TimerFactory& timers, bool initiallyOnline);

    // timOnline runs from here to the end of the program.
    void Start() { timer_->SetEnabled(true); }
    bool IsOnline() const { return isOnline_; }
    bool IsProbing() const { return probing_; }

private:
    void Tick();
    void Apply(bool reachable);

    OnlineMonitorPorts ports_;
    const ServiceCatalogue& catalogue_;
    std::function<std::string()> probe_;
    std::unique_ptr<Timer> timer_;
    bool isOnline_;
    bool probing_ = false;
};

}  // namespace lexora
