#include "mainwindow/OnlineMonitor.h"

#include "service/ServiceCatalogue.h"

namespace lexora {

OnlineMonitor::OnlineMonitor(OnlineMonitorPorts ports, const ServiceCatalogue& catalogue,
                             std::function<std::string()> probe, bool initiallyOnline)
    : ports_(ports),
      catalogue_(catalogue),
      probe_(std::move(probe)),
      state_(std::make_shared<State>(initiallyOnline))
{
}

OnlineMonitor::~OnlineMonitor()
{
    state_->monitorGone = true;
}

void OnlineMonitor::Start()
{
    ports_.runner.RunEvery(
        kOnlineProbeInterval,
        [probe = probe_, state = state_]() -> std::optional<std::string> {
            // A change still on its way: judge the next answer once it has landed.
            if (state->changeOnItsWay || state->monitorGone) {
                return std::nullopt;
            }
            const bool reachable = !probe().empty();
            // The same answer again would only be stored again: the user-interface
            // thread sleeps on through it.
            if (reachable == state->isOnline) {
                return std::nullopt;
            }
            state->changeOnItsWay = true;
            return std::string(reachable ? "reachable" : "");
        },
        [this, state = state_](const std::string& reply) {
            if (state->monitorGone) {
                return;
            }
            Apply(!reply.empty());
            state->changeOnItsWay = false;
        });
}

void OnlineMonitor::Apply(bool reachable)
{
    const bool wasOnline = state_->isOnline;
    if (reachable && !wasOnline) {
        ports_.tray.ModifyTrayIcon(TrayImage::Main, std::string(kTrayTip));
        ports_.balloon.ShowBalloon(std::string(kConnectedBalloon), std::string(kFriendlyReminder),
                                   BalloonIcon::Information);
        ports_.web.Navigate(catalogue_.MainPageUrl());
        ports_.webad.Navigate(catalogue_.AdvertPageUrl());
    } else if (!reachable && wasOnline) {
        ports_.tray.ModifyTrayIcon(TrayImage::Offline, std::string(kTrayTip));
        ports_.balloon.ShowBalloon(std::string(kDisconnectedBalloon), std::string(kFriendlyReminder),
                                   BalloonIcon::Information);
        ports_.window.Hide();
    }
    state_->isOnline = reachable;
}

}  // namespace lexora
