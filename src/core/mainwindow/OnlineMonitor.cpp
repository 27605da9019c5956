#include "mainwindow/OnlineMonitor.h"

#include "service/ServiceCatalogue.h"

namespace lexora {

OnlineMonitor::OnlineMonitor(OnlineMonitorPorts ports, const ServiceCatalogue& catalogue,
                             std::function<std::string()> probe, TimerFactory& timers, bool initiallyOnline)
    : ports_(ports),
      catalogue_(catalogue),
      probe_(std::move(probe)),
      timer_(timers.CreateTimer(kOnlineProbeInterval, TimerMode::Periodic, [this] { Tick(); })),
      isOnline_(initiallyOnline)
{
}

void OnlineMonitor::Tick()
{
    // A probe still waiting for a slow service: this tick is its successor.
    if (probing_) {
        return;
    }
    probing_ = true;
    ports_.runner.Run(probe_, [this](const std::string& reply) {
        probing_ = false;
        Apply(!reply.empty());
    });
}

void OnlineMonitor::Apply(bool reachable)
{
    if (reachable && !isOnline_) {
        ports_.tray.ModifyTrayIcon(TrayImage::Main, std::string(kTrayTip));
        ports_.balloon.ShowBalloon(std::string(kConnectedBalloon), std::string(kFriendlyReminder),
                                   BalloonIcon::Information);
        ports_.web.Navigate(catalogue_.MainPageUrl());
        ports_.webad.Navigate(catalogue_.AdvertPageUrl());
    } else if (!reachable && isOnline_) {
        ports_.tray.ModifyTrayIcon(TrayImage::Offline, std::string(kTrayTip));
        ports_.balloon.ShowBalloon(std::string(kDisconnectedBalloon), std::string(kFriendlyReminder),
                                   BalloonIcon::Information);
        ports_.window.Hide();
    }
    isOnline_ = reachable;
}

}  // namespace lexora
