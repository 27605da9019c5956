#include "app/Program.h"

#include "base/Version.h"
#include "DesktopInput.h"
#include "base/ReadyNotifier.h"
#include "mainwindow/OnlineMonitor.h"
#include "service/PackagedUpdates.h"
#include "shell/AboutBox.h"
#include "shell/OptionsConfirm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTimer>

namespace lexora {

namespace {

// How long the tray icon waits for the main page at start.
constexpr int kTrayHoldLimitMs = 3000;

// By then the main page is in and the engine's own work after a load (some 10 s)
// is done: the code of the start need not stay mapped.
constexpr int kStartOverMs = 12000;

// A problem with the hotkey is told once the start balloon has been read: a
// balloon shown earlier would replace it.
constexpr int kHotKeyProblemDelayMs = kTrayHoldLimitMs + 4000;

// The program's own icon, installed beside it.
std::string ProgramIconPath(const std::string& programFolder)
{
    return programFolder + "/lexoradict.png";
}

}  // namespace

Program::Program(ProgramOptions options, SingleInstance* instance)
    : options_(std::move(options)),
      environment_(ProcessEnvironment()),
      settingsBackend_(OpenProgramSettings(environment_)),
      registry_(*settingsBackend_, environment_),
      settings_(registry_),
      backends_(MakeProgramBackends({environment_, options_.httpLimits, ProgramIconPath(options_.programFolder),
                                     options_.markLaunchersTrusted})),
      fetcher_(*backends_.transport, *backends_.codec, *backends_.clock, messageBox_),
      catalogue_(ResolveServiceBaseUrl(options_.serviceUrl)),
      service_{fetcher_, catalogue_, [this] { return GetMachineHash(*backends_.disks, *backends_.platform, *backends_.codec); },
               VersionText(kMainProgramVersion)},
      history_(*backends_.files, *backends_.codec, *backends_.clock,
               options_.historyFolder.empty() ? options_.programFolder : options_.historyFolder),
      instance_(instance != nullptr ? *instance : onlyInstance_),
      shortcuts_(*backends_.shellFolders, *backends_.shortcutWriter, ProgramLocationIn(options_.programFolder)),
      exit_(service_, settings_, *this, options_.programFolder),
      browser_(options_.openInBrowser)
{
}

Program::~Program()
{
    lookupNotifier_.reset();
    // The look-ups of selections use the main window's words: they go first.
    selectionLookup_.reset();
    popUp_.reset();
    selection_.reset();
    // The worker may still hold a fetch: it ends before what it uses goes away.
    trayMenu_.reset();
    window_.reset();
    runner_.reset();
}

StartupOutcome Program::Start()
{
    const std::string arguments = options_.startHidden ? std::string("-bg") : options_.arguments;
    StartupSequence sequence({instance_, *backends_.files, *backends_.codec, service_, settings_, *this, history_, shortcuts_, *this,
                              [this] { return quitBeforeWindow_; }},
                             options_.programFolder, arguments);
    const StartupOutcome outcome =
        sequence.Main(options_.upgradeOffer ? options_.upgradeOffer : [this] { OfferUpgradeWhenPublished(); });
    startOnline_ = sequence.IsOnline();
    if (outcome == StartupOutcome::Started && window_ && !HasExited()) {
        StartSelectionLookup();
        TakeLookups();
    }
    return outcome;
}

void Program::TakeLookups()
{
    if (options_.lookup || options_.lookupSelection) {
        // The main page first: a look-up started during its load would race it.
        QObject::connect(&window_->Web(), &QWebEngineView::loadFinished, window_.get(),
                         [this, query = options_.lookup.value_or(std::string())] { TakeLookup(query); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    LookupChannel* channel = options_.lookupChannel;
    if (channel == nullptr || channel->Ready() == kNoReadyHandle) {
        return;
    }
    lookupNotifier_ = WatchReady(channel->Ready(), window_.get(), [this, channel] {
        for (const std::string& query : channel->Receive()) {
            TakeLookup(query);
        }
    });
}

void Program::TakeLookup(const std::string& query)
{
    if (!query.empty()) {
        LookUp(query);
    } else if (selectionLookup_ && !HasExited()) {
        selectionLookup_->LookUpSelection();
    }
}

void Program::StartSelectionLookup()
{
    hotKey_ = MakeGlobalHotKey([this] {
        if (selectionLookup_) {
            selectionLookup_->HotKeyLost();
        }
    });
    escapeKey_ = MakeEscapeKey();
    clicks_ = MakePointerWatch();
    popUp_ = std::make_unique<LookupPopUp>(LookupPopUpContext{
        window_->Web().Page().profile(), browser_, window_->Words(), *escapeKey_, *clicks_,
        [this](const std::string& query) { LookUp(query); }});
    const auto selectionChanged = [this] {
        if (selectionLookup_) {
            selectionLookup_->SelectionChanged();
        }
    };
    selection_ = std::make_unique<ClipboardSelection>(selectionChanged, options_.selectionAnswerWait);
    selectionLookup_ = std::make_unique<SelectionLookup>(
        SelectionLookupPorts{*selection_, *popUp_, tray_, *hotKey_, settings_, timers_}, HotKeySession::Available);
    selectionLookup_->Start();
    QTimer::singleShot(kHotKeyProblemDelayMs, window_.get(), [this] {
        if (selectionLookup_) {
            selectionLookup_->TellProblem();
        }
    });
}

void Program::LookUp(const std::string& query)
{
    if (!window_ || HasExited()) {
        return;
    }
    window_->ShowNormal();
    window_->SetText(query);
    window_->Words().SearchButtonClick();
}

void Program::CreateShown(const StartState& state)
{
    CreateMainWindow(state);
    window_->show();
    // The tray icon and the start balloon follow the main page, or a slow
    // service's silence, so that they never delay the first look at the window.
    const auto release = [this] { tray_.Release(); };
    QTimer::singleShot(kTrayHoldLimitMs, window_.get(), release);
    QObject::connect(&window_->Web(), &QWebEngineView::loadFinished, window_.get(), release,
                     Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void Program::CreateHidden(const StartState& state)
{
    CreateMainWindow(state);
    QTimer::singleShot(0, window_.get(), [this] { tray_.Release(); });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Hidden with no tray to call it back from: wait in the taskbar instead.
        window_->showMinimized();
    }
}

void Program::CreateMainWindow(const StartState& state)
{
    startOnline_ = state.isOnline;
    runner_ = std::make_unique<QtTaskRunner>();
    tray_.Hold();
    window_ = std::make_unique<MainWindow>(MainWindowContext{
        settings_,
        service_,
        history_,
        *backends_.clock,
        timers_,
        *runner_,
        tray_,
        tray_,
        browser_,
        SharedBrowserProfile(&profileOwner_),
        state.isOnline,
        state.subtitle,
    });
    // Every close of the main window (window manager, session end) ends the program.
    window_->onCloseRequest = [this] { ExitProgram(); };
    trayMenu_ = std::make_unique<TrayMenu>(
        *window_, tray_, tray_, settings_, window_->Words(), [this] { return IsOnline(); }, options_.programFolder,
        TrayMenuActions{[this] { CheckForUpdates(); }, [this] { ShowAbout(); }, [this] { ShowOptions(); },
                        [this] { ExitProgram(); },
                        [this](bool on) {
                            if (selectionLookup_) {
                                selectionLookup_->ScanModeSwitched(on);
                            }
                        }});
    tray_.Attach(*trayMenu_, window_.get());
    window_->Load();
    QTimer::singleShot(kStartOverMs, window_.get(), [] { ReleaseStartCode(); });
}

void Program::ShowOptions()
{
    if (optionsDialog_) {
        optionsDialog_->raise();
        optionsDialog_->activateWindow();
        return;
    }
    const ProgramLocation location = ProgramLocationIn(options_.programFolder);
    OptionsDialog dialog([this, location](const OptionChoices& choices) {
        ConfirmOptions(choices, settings_, shortcuts_, location, catalogue_.BaseUrl());
    });
    optionsDialog_ = &dialog;
    dialog.exec();
}

UpdaterHandOffPorts Program::HandOffPorts()
{
    return {fetcher_, catalogue_, messageBox_, *backends_.launcher,
            [this] { return ExtractUpdater(options_.updaterProgram, *backends_.updaterFiles); },
            [this] { ExitProgram(); }};
}

void Program::CheckForUpdates()
{
    if (options_.updatesThroughPackageManager) {
        TellPackagedUpdateWhenChecked(true);
        return;
    }
    CheckForUpdatesFromMenu(HandOffPorts());
}

// A program the package manager installed: one fetch on the worker, then one message.
void Program::TellPackagedUpdateWhenChecked(bool askedFromMenu)
{
    if (!runner_) {
        return;
    }
    auto check = std::make_shared<PackagedUpdateCheck>();
    runner_->Run(
        [this, check] {
            *check = CheckPackagedUpdate(fetcher_, catalogue_, VersionText(kMainProgramVersion));
            return std::string();
        },
        [this, check, askedFromMenu](const std::string&) {
            if (!HasExited()) {
                TellPackagedUpdate(messageBox_, *check, askedFromMenu);
            }
        });
}

// The last step of the start: when the service publishes another version, the
// user is offered the upgrade. The two fetches run on the worker, so a slow
// service never holds the window; the prompt comes on the user-interface thread.
void Program::OfferUpgradeWhenPublished()
{
    if (!runner_) {
        return;
    }
    if (options_.updatesThroughPackageManager) {
        TellPackagedUpdateWhenChecked(false);
        return;
    }
    runner_->Run(
        [this] {
            const std::optional<std::string> announced =
                FetchUpgradeAnnouncement(fetcher_, catalogue_, VersionText(kMainProgramVersion));
            return announced ? "+" + *announced : std::string();  // empty: nothing to offer
        },
        [this](const std::string& result) {
            if (!result.empty() && !HasExited()) {
                OfferUpgrade(HandOffPorts(), result.substr(1));
            }
        });
}

void Program::ShowAbout()
{
    AboutBox about(catalogue_.BaseUrl(), browser_, window_.get());
    aboutBox_ = &about;
    about.exec();
}

void Program::ExitProgram()
{
    if (!window_) {
        // Nothing to save yet: end the start where it is.
        quitBeforeWindow_ = true;
        CloseOptionsForm();
        return;
    }
    if (options_.exitDeadline != nullptr && !exit_.HasRun()) {
        options_.exitDeadline->Start(options_.httpLimits.total);  // the quit report's own limit
    }
    exit_.ExitProgram();
}

WindowGeometryTwips Program::MainWindowGeometry() const
{
    const TwipsPerPixel scale = window_->Scale();
    return {window_->x() * scale.x, window_->y() * scale.y, window_->width() * scale.x,
            window_->height() * scale.y};
}

// The buttons' own hidden state: a hidden main window hides every child from view.
bool Program::IsOnTopOffButtonVisible() const
{
    return !window_->Button(6).isHidden();
}

bool Program::IsOnTopOnButtonVisible() const
{
    return !window_->Button(1).isHidden();
}

void Program::RemoveTrayIcon()
{
    tray_.RemoveTrayIcon();
}

void Program::CloseOptionsForm()
{
    if (optionsDialog_) {
        optionsDialog_->reject();
    }
}

void Program::CloseAboutBox()
{
    if (aboutBox_) {
        aboutBox_->reject();
    }
}

// The last step of the shutdown: everything is saved. Nothing the program still
// waits for may hold the process or keep a new start out: requests under way are
// abandoned, the single-instance lock is let go.
void Program::CloseMainWindow()
{
    if (popUp_) {
        popUp_->Close();
    }
    window_->hide();
    if (backends_.abandonRequests) {
        backends_.abandonRequests();
    }
    if (options_.lookupChannel != nullptr) {
        options_.lookupChannel->StopListening();
    }
    instance_.Release();
    if (options_.exitDeadline != nullptr) {
        options_.exitDeadline->WindowsClosed();
    }
    QCoreApplication::exit(0);
}

}  // namespace lexora
