#include "mainwindow/MainWindowLogic.h"

#include "service/ServiceRequests.h"
#include "settings/SettingsTable.h"
#include "words/WordsController.h"

namespace lexora {

std::string StartBalloonText(bool online)
{
    return std::string(kProductName) +
           (online ? "已启动，在任何情况下点击图标呼出主窗口！" : "已启动，网络尚未联通，程序暂时无法使用！");
}

MainWindowLogic::MainWindowLogic(MainWindowPorts ports, ServiceAccess service, ProgramSettings& settings,
                                 WordsController& words, TimerFactory& timers, bool isOnline, Subtitle subtitle)
    : ports_(ports),
      service_(std::move(service)),
      settings_(settings),
      words_(words),
      subtitle_(std::move(subtitle)),
      buttonBar_({ports.window, ports.buttons, ports.browser}, settings, words, service_.catalogue.BaseUrl()),
      adverts_(ports.advertLabel, timers),
      monitor_({ports.runner, ports.tray, ports.balloon, ports.web, ports.webad, ports.window}, service_.catalogue,
               [fetcher = &service_.fetcher, url = service_.catalogue.BaseUrl()] {
                   return fetcher->HttpGetText(url, kProbeReadLimit);
               },
               isOnline)
{
    monitor_.Start();
}

void MainWindowLogic::Load()
{
    const TextFetcher& fetcher = service_.fetcher;
    const ServiceCatalogue& catalogue = service_.catalogue;

    // Start report, then the advert text: one task, so they leave in this order.
    ports_.runner.Run(
        [&fetcher, &catalogue, identity = service_.identity(), version = service_.version] {
            SendUsageReport(fetcher, catalogue, ReportEvent::Start, identity, version);
            return fetcher.HttpGetText(catalogue.AdvertTextUrl(), kAdvertReadLimit);
        },
        [this](const std::string& advertText) { adverts_.Load(advertText); });

    ports_.web.Navigate(catalogue.MainPageUrl());
    ports_.webad.Navigate(catalogue.AdvertPageUrl());
    ports_.frame.ShowSubtitle(subtitle_.caption);
    words_.PrepareOnLoad();

    buttonBar_.RestoreOnTop(settings_.ReadInteger(Setting::OnTop));

    const TwipsPerPixel scale = ports_.frame.Scale();
    const double screenWidth = ports_.frame.PrimaryScreenWidthTwips();
    const double screenHeight = ports_.frame.PrimaryScreenHeightTwips();
    ports_.frame.LockSize(
        LockWindowSize(kMinimumWidthPixels, kMinimumHeightPixels, 0, 0, screenWidth, screenHeight, scale));
    ports_.frame.SetGeometry(SavedGeometry(settings_, screenWidth, screenHeight));

    const bool online = monitor_.IsOnline();
    ports_.tray.AddTrayIcon(online ? TrayImage::Main : TrayImage::Offline, std::string(kTrayTip));
    ports_.balloon.ShowBalloon(StartBalloonText(online), std::string(kFriendlyReminder), BalloonIcon::Information);

    words_.FinishLoad();
}

void MainWindowLogic::AdvertLabelClick()
{
    // Before any advert was loaded the label holds no link: nothing to open.
    if (!adverts_.CurrentLink().empty()) {
        ports_.browser.Open(adverts_.CurrentLink());
    }
}

void MainWindowLogic::SubtitleLabelClick()
{
    ports_.browser.Open(subtitle_.url);
}

}  // namespace lexora
