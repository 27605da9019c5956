#pragma once
// Keeps IsOnline current: every three seconds the service's base address is
// probed (away from the user-interface thread, one probe at a time); a change is
// told through the tray icon and a balloon, a lost service hides the window and a
// returning one reloads both browser views.

#include "base/TaskRunner.h"
#include "mainwindow/MainWindowPorts.h"
#include "words/WordPorts.h"

#include <atomic>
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
                  bool initiallyOnline);
    ~OnlineMonitor();
    OnlineMonitor(OnlineMonitor&&) = delete;

    // timOnline: from here to the end of the program, a probe every three seconds
    // on the runner's worker. Only a change of the answer comes to this thread.
    void Start();
    bool IsOnline() const { return state_->isOnline; }

private:
    // Shared with the probe on the worker, which may outlive the monitor. Only the
    // user-interface thread writes isOnline, and not while a change is on its way.
    struct State {
        explicit State(bool online) : isOnline(online) {}
        std::atomic<bool> isOnline;
        std::atomic<bool> changeOnItsWay{false};
        std::atomic<bool> monitorGone{false};  // the runner may outlive the monitor
    };

    void Apply(bool reachable);

    OnlineMonitorPorts ports_;
    const ServiceCatalogue& catalogue_;
    std::function<std::string()> probe_;
    std::shared_ptr<State> state_;
};

}  // namespace lexora
