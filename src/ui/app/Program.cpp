#include "app/Program.h"

#include "base/Version.h"
#include "mainwindow/OnlineMonitor.h"
#include "shell/AboutBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QSystemTrayIcon>

namespace lexora {

namespace {

// The subtitle line's built-in caption and link.
constexpr const char* kSubtitleCaption = "Lexora 在线背单词";

}  // namespace

Program::Program(ProgramOptions options)
    : options_(std::move(options)),
      environment_(ProcessEnvironment()),
      settingsBackend_(OpenSettingsBackend(SettingsLocationsFrom(environment_))),
      registry_(*settingsBackend_, environment_),
      settings_(registry_),
      transport_(options_.httpLimits),
      fetcher_(transport_, codec_, clock_, messageBox_),
      catalogue_(ResolveServiceBaseUrl(options_.serviceUrl)),
      history_(files_, codec_, clock_, options_.programFolder),
      browser_(options_.openInBrowser)
{
}

Program::~Program()
{
    // The worker may still hold a fetch: it ends before what it uses goes away.
    trayMenu_.reset();
    window_.reset();
    runner_.reset();
}

void Program::Start()
{
    startOnline_ = !fetcher_.HttpGetText(catalogue_.BaseUrl()).empty();
    history_.LoadHistory();

    runner_ = std::make_unique<QtTaskRunner>();
    window_ = std::make_unique<MainWindow>(MainWindowContext{
        settings_,
        {fetcher_, catalogue_, [this] { return GetMachineHash(disks_, platform_, codec_); },
         VersionText(kMainProgramVersion)},
        history_,
        clock_,
        timers_,
        *runner_,
        tray_,
        tray_,
        browser_,
        SharedBrowserProfile(&profileOwner_),
        startOnline_,
        {kSubtitleCaption, catalogue_.BaseUrl()},
    });
    window_->onCloseRequest = [this] { ExitProgram(); };
    trayMenu_ = std::make_unique<TrayMenu>(*window_, tray_, tray_, settings_, window_->Words(),
                                           [this] { return IsOnline(); }, options_.programFolder,
                                           TrayMenuActions{{}, [this] { ShowAbout(); }, {}, [this] { ExitProgram(); }});
    tray_.Attach(*trayMenu_, window_.get());
    window_->Load();

    if (startOnline_ && !options_.startHidden) {
        window_->show();
    } else if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hidden with no tray to call it back from: wait in the taskbar instead.
        window_->showMinimized();
    }
}

void Program::ShowAbout()
{
    AboutBox about(catalogue_.BaseUrl(), browser_, window_.get());
    about.exec();
}

void Program::ExitProgram()
{
    if (exited_) {
        return;
    }
    exited_ = true;
    tray_.RemoveTrayIcon();
    if (window_) {
        window_->hide();
    }
    QCoreApplication::exit(0);
}

std::string RunningProgramFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).canonicalPath().toStdString();
}

}  // namespace lexora
