// lexoradict: the desktop program. "-bg" starts it with the main window hidden.

#include "app/BenchmarkProbe.h"
#include "app/Program.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>

namespace {

// Chromium refuses to run as root with its sandbox on; the engine reads these
// before it starts. A user's own settings of them win.
void PrepareBrowserEngine()
{
    if (geteuid() == 0) {
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    // Both views show the service's pages: one renderer process for the site, not one per view.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--process-per-site", 0);
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareBrowserEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lexoradict"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lexora桌面版"));
    QApplication::setQuitOnLastWindowClosed(false);

    lexora::ProgramOptions options;
    options.programFolder = lexora::RunningProgramFolder();
    if (const char* url = std::getenv("LEXORA_SERVICE_URL"); url != nullptr && *url != '\0') {
        options.serviceUrl = url;
    }
    // Exactly "-bg" and nothing else.
    options.startHidden = argc == 2 && std::strcmp(argv[1], "-bg") == 0;

    lexora::Program program(std::move(options));
    program.Start();
    lexora::StartBenchmarkProbe();  // only with LEXORA_BENCH_LOG set
    return QApplication::exec();
}
