// lexoradict: the desktop program. "-bg" starts it with the main window hidden;
// "lexoradict WORD" and "lexoradict --lookup TEXT" look the text up, in the running
// instance when there is one.

#include "DesktopBackends.h"
#include "app/BenchmarkProbe.h"
#include "app/BrowserEngineSetup.h"
#include "app/Program.h"
#include "base/ProgramLog.h"
#include "embedded/LexoraDictUpdate.h"
#include "lifecycle/DisplayPlatform.h"
#include "lifecycle/QuitSignalNotifier.h"

#include <QApplication>
#include <QSessionManager>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A second instance ends before it opens a display, sends anything or reads a
    // setting; a look-up it was asked for goes to the running instance.
    const lexora::EnvironmentLookup environment = lexora::ProcessEnvironment();
    const lexora::InstanceBackends running = lexora::OpenInstanceBackends(environment);
    lexora::SingleInstance& instance = *running.instance;
    lexora::LookupChannel& lookups = *running.lookups;
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const std::optional<std::string> lookup = lexora::LookupQueryOf(arguments);
    const bool lookupSelection = lexora::AsksForSelectionLookup(arguments);
    if (instance.IsAnotherInstanceRunning()) {
        if (lookupSelection) {
            return lookups.Send("") ? 0 : 1;  // the empty query: what is selected
        }
        return lookup && !lookups.Send(*lookup) ? 1 : 0;
    }
    lookups.Listen();  // at once: a look-up handed over during the start waits in the channel
    // Warnings to the terminal and the log (~/.local/state/lexoradict/lexoradict.log); expected notices nowhere.
    lexora::InstallProgramLog(lexora::ProgramLogFolder(environment));
    // Outlives the application object: its teardown is bounded too.
    const std::unique_ptr<lexora::BoundedExit> exitDeadline = lexora::MakeBoundedExit();

    lexora::PrepareBrowserEngine();
    // In a Wayland session X11 through XWayland, where the window can be placed and kept on top.
    const std::optional<std::string> platform = lexora::PreferredDisplayPlatform(environment);
    if (platform) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    }
    QApplication app(argc, argv);
    if (platform) {
        // The choice is this program's own: what it starts (the browser a link opens) makes its own.
        qunsetenv("QT_QPA_PLATFORM");
    }
    QApplication::setApplicationName(QStringLiteral("lexoradict"));
    QApplication::setQuitOnLastWindowClosed(false);

    lexora::ProgramOptions options;
    // Installed for the system (by the package manager): the history in the user's data folder,
    // updates from the packages.
    lexora::ProgramPlace place = lexora::LocateProgram(environment);
    options.programFolder = std::move(place.programFolder);
    options.updatesThroughPackageManager = place.systemInstall;
    options.historyFolder = std::move(place.historyFolder);
    if (std::optional<std::string> url = environment("LEXORA_SERVICE_URL"); url && !url->empty()) {
        options.serviceUrl = std::move(url);
    }
    options.arguments = lexora::ArgumentText(arguments);
    options.updaterProgram = lexora::embedded::LexoraDictUpdate();
    options.exitDeadline = exitDeadline.get();
    options.lookup = lookup;
    options.lookupSelection = lookupSelection;
    options.lookupChannel = &lookups;
    lexora::Program program(std::move(options), &instance);

    // Quit requests (SIGTERM, SIGINT, SIGHUP) and the end of the desktop session end the program
    // through its one shutdown, from the first moment a dialog can be open.
    lexora::QuitSignalNotifier quitSignals;
    QObject::connect(&quitSignals, &lexora::QuitSignalNotifier::quitRequested, [&program] { program.ExitProgram(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&program](QSessionManager&) {
        program.ExitProgram();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&program] { program.ExitProgram(); });

    if (program.Start() != lexora::StartupOutcome::Started || program.HasExited()) {
        return 0;
    }
    lexora::StartBenchmarkProbe();  // only with LEXORA_BENCH_LOG set
    return QApplication::exec();
}
