#pragma once
// The main window's behaviour without its widgets: the load step that brings
// every part into its first state, the button bar, the advert rotation, the
// online monitor and the two link labels.

#include "base/TaskRunner.h"
#include "base/Timer.h"
#include "mainwindow/AdvertRotation.h"
#include "mainwindow/ButtonBar.h"
#include "mainwindow/MainWindowPorts.h"
#include "mainwindow/OnlineMonitor.h"
#include "mainwindow/WindowGeometry.h"
#include "words/WordLookup.h"

#include <string>

namespace lexora {

class ProgramSettings;
class ServiceCatalogue;
class TextFetcher;
class WordsController;

// The window frame itself: screen, size limits, size and place, subtitle.
class WindowFrame {
public:
    virtual ~WindowFrame() = default;
    virtual TwipsPerPixel Scale() const = 0;
    virtual double PrimaryScreenWidthTwips() const = 0;
    virtual double PrimaryScreenHeightTwips() const = 0;
    virtual void LockSize(const SizeLimits& limits) = 0;
    virtual void SetGeometry(const StartGeometry& geometry) = 0;
    virtual void ShowSubtitle(const std::string& caption) = 0;
};

struct MainWindowPorts {
    WindowControl& window;
    WindowFrame& frame;
    ButtonVisibility& buttons;
    WebAddressOpener& browser;
    TrayIconPort& tray;
    TrayBalloon& balloon;
    AdvertLabel& advertLabel;
    BrowserView& web;
    BrowserView& webad;
    TaskRunner& runner;
};

struct ServiceAccess {
    const TextFetcher& fetcher;
    const ServiceCatalogue& catalogue;
    IdentitySource identity;  // GetMachineHash
    std::string version;      // the running version text
};

struct Subtitle {
    std::string caption;  // SubtitleCaption
    std::string url;      // SubtitleUrl
};

std::string StartBalloonText(bool online);

class MainWindowLogic {
public:
    // timOnline starts here: it runs from the moment the window exists.
    MainWindowLogic(MainWindowPorts ports, ServiceAccess service, ProgramSettings& settings, WordsController& words,
                    TimerFactory& timers, bool isOnline, Subtitle subtitle);

    // The load step, run once when the window is first created. The start report
    // and the advert text are fetched in the background, in that order.
    void Load();

    void AdvertLabelClick();
    void SubtitleLabelClick();

    ButtonBar& Buttons() { return buttonBar_; }
    const AdvertRotation& Adverts() const { return adverts_; }
    const OnlineMonitor& Monitor() const { return monitor_; }
    bool IsOnline() const { return monitor_.IsOnline(); }

private:
    MainWindowPorts ports_;
    ServiceAccess service_;
    ProgramSettings& settings_;
    WordsController& words_;
    Subtitle subtitle_;
    ButtonBar buttonBar_;
    AdvertRotation adverts_;
    OnlineMonitor monitor_;
};

}  // namespace lexora
