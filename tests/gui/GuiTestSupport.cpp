#include "GuiTestSupport.h"
#include "shell/DesktopBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWidget>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#ifndef LEXORA_SERVER_PROGRAM
#error "LEXORA_SERVER_PROGRAM must name the built lexora-server"
#endif

namespace lexora::gui {

namespace {

int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

bool Answers(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

ServiceProcess::ServiceProcess(std::filesystem::path releaseFolder)
    : port_(FreePort()), releaseFolder_(std::move(releaseFolder))
{
    Start();
}

ServiceProcess::~ServiceProcess()
{
    Stop();
}

void ServiceProcess::Start()
{
    if (pid_ > 0) {
        return;
    }
    const std::string port = std::to_string(port_);
    const std::string database = (folder_.Path() / "reports.db").string();
    const std::string release = releaseFolder_.empty() ? (folder_.Path() / "release").string() : releaseFolder_.string();
    pid_ = fork();
    if (pid_ == 0) {
        execl(LEXORA_SERVER_PROGRAM, LEXORA_SERVER_PROGRAM, "--port", port.c_str(), "--data", LEXORA_SERVER_DATA,
              "--database", database.c_str(), "--release", release.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    WaitFor([this] { return Answers(port_); }, std::chrono::seconds(30));
}

void ServiceProcess::Stop()
{
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ServiceProcess::Pause()
{
    if (pid_ > 0) {
        kill(pid_, SIGSTOP);
    }
}

void ServiceProcess::Resume()
{
    if (pid_ > 0) {
        kill(pid_, SIGCONT);
    }
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(5);
    }
    return true;
}

bool IsDiscarded(const QWebEnginePage& page)
{
    return page.lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void SaveScreenshot(QWidget& widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(LEXORA_SCREENSHOT_DIR));
    widget.grab().save(QStringLiteral(LEXORA_SCREENSHOT_DIR "/%1.png").arg(name));
}

ProgramRig::ProgramRig(const ServiceProcess& service, bool startHidden)
    : ProgramRig(service, RigOptions{startHidden, {}, false, {}})
{
}

ProgramRig::ProgramRig(const ServiceProcess& service, const RigOptions& rigOptions)
{
    setenv("XDG_CONFIG_HOME", configFolder_.Path().c_str(), 1);
    if (!rigOptions.brandingFile.empty()) {
        std::ofstream(programFolder_.Path() / "config.ini", std::ios::binary) << rigOptions.brandingFile;
    }
    ProgramOptions options;
    options.programFolder = programFolder_.Path().string();
    options.serviceUrl = rigOptions.serviceUrl.empty() ? service.BaseUrl() : rigOptions.serviceUrl;
    options.startHidden = rigOptions.startHidden;
    options.selectionAnswerWait = rigOptions.selectionAnswerWait;
    if (rigOptions.systemInstall) {
        historyFolder_ = dataFolder_.Path();
        options.historyFolder = historyFolder_.string();
        options.updatesThroughPackageManager = true;
    }
    options.httpLimits.connect = std::chrono::milliseconds(1000);
    options.httpLimits.total = std::chrono::milliseconds(3000);
    options.openInBrowser = [this, toDesktop = rigOptions.desktopOpener](const std::string& address) {
        opened.push_back(address);
        return !toDesktop || OpenWithDesktop(address);
    };
    program_ = std::make_unique<Program>(std::move(options));
    // An installed program (no first run with its modal options dialog) that has not moved.
    program_->Settings().Write(Setting::AppPath, programFolder_.Path().string());
    program_->Start();
}

ProgramRig::~ProgramRig()
{
    program_.reset();
    unsetenv("XDG_CONFIG_HOME");
}

void ProgramRig::Search(const QString& word)
{
    SearchField& box = window().SearchText();
    box.setFocus();
    // Typed text as it stands in the box; key events only for plain ASCII words.
    bool plain = word.size() < 40;
    for (const QChar c : word) {
        plain = plain && c.unicode() > 0x20 && c.unicode() < 0x7F;
    }
    if (plain) {
        box.selectAll();
        QTest::keyClicks(&box, word);
    } else {
        box.setText(word);
    }
    QTest::keyClick(&box, Qt::Key_Return);
}

bool ProgramRig::WaitForPage(const std::string& addressPart)
{
    const bool completed = WaitFor(
        [&] { return window().Web().Page().LastCompleted().find(addressPart) != std::string::npos; });
    if (!completed) {
        std::fprintf(stderr, "waited for %s; the view shows %s, last completed %s\n", addressPart.c_str(),
                     window().Web().Address().c_str(), window().Web().Page().LastCompleted().c_str());
    }
    return completed;
}

}  // namespace lexora::gui
