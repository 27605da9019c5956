// The result page in the program's own browser view (Qt WebEngine, offscreen) against
// the real lexora-server program on loopback: the body the view reports to the look-up logic, and the
// player: pressing a play button makes its <audio> element load the spoken word. The
// machine has no sound card, so the check is that the element reads the file (ready
// state and duration), not that anything is heard.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>

#include "base/AsciiText.h"
#include "mainwindow/WebBrowserView.h"
#include "words/WordLookup.h"

#if !defined(LEXORA_SERVER_PROGRAM) || !defined(LEXORA_TEST_INDEX)
#error "LEXORA_SERVER_PROGRAM and LEXORA_TEST_INDEX must name the built server and its index"
#endif

namespace lexora::test {
namespace {

// The built lexora-server as a child process on a free loopback port, with a release
// folder and report database in a temporary folder; stopped with SIGTERM. (A process,
// not the server's classes in this program: the service and the desktop program each
// have a class of their own named WordLookup.)
class ServerProcess {
public:
    ServerProcess()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lexora-gui-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "release");
        const std::string dataFolder = std::filesystem::path(LEXORA_TEST_INDEX).parent_path().string();
        std::vector<std::string> arguments = {LEXORA_SERVER_PROGRAM, "--port", "0", "--data", dataFolder,
                                              "--release", (folder_ / "release").string(),
                                              "--database", (folder_ / "reports.sqlite3").string()};
        std::vector<char*> argv;  // made before fork: the child of a threaded program only calls exec
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        int output[2];
        if (pipe(output) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(output[1]);
        output_ = fdopen(output[0], "r");
        // "lexora-server: serving http://127.0.0.1:PORT/ (...)"
        char line[1024];
        if (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) {
            const std::string text = line;
            const size_t begin = text.find("http://");
            if (begin != std::string::npos) baseUrl_ = text.substr(begin, text.find(' ', begin) - begin);
        }
    }

    ~ServerProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ != nullptr) std::fclose(output_);
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // Empty when the server did not start.
    const std::string& BaseUrl() const { return baseUrl_; }

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string baseUrl_;
};

QApplication& Application()
{
    // Headless, as root, and allowed to play without a user's gesture.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --autoplay-policy=no-user-gesture-required", 0);
    static int argc = 1;
    static char name[] = "server_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// Runs the event loop until `done` or a generous guard time; false on the guard.
bool SpinUntil(const std::function<bool()>& done, int guardMilliseconds = 30000)
{
    QEventLoop loop;
    QTimer poll;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    guard.start(guardMilliseconds);
    if (!done()) loop.exec();
    return done();
}

QVariant Evaluate(QWebEngineView& view, const QString& script)
{
    QVariant value;
    bool answered = false;
    view.page()->runJavaScript(script, [&](const QVariant& result) {
        value = result;
        answered = true;
    });
    SpinUntil([&] { return answered; });
    return value;
}

class NoOutsideBrowser final : public WebAddressOpener {
public:
    void Open(const std::string&) override {}
};

TEST(AudioPlayerViewTest, AKnownWordsPageIsAnEntryWithAFilledPlayerWhoseButtonsLoadTheSpokenWord)
{
    Application();
    ServerProcess server;
    ASSERT_FALSE(server.BaseUrl().empty()) << "lexora-server did not start";
    QObject profileOwner;  // outlives the view
    NoOutsideBrowser outside;
    WebBrowserView view(SharedBrowserProfile(&profileOwner), outside, nullptr);
    view.resize(500, 400);
    std::optional<std::string> body;
    bool completed = false;
    view.Page().SetDocumentCompleteHandler([&](const std::string&, const std::optional<std::string>& html) {
        body = html;
        completed = true;
    });
    view.Navigate(server.BaseUrl() + "cs/search.asp?w=went&hs=X&v=0.9.916");
    ASSERT_TRUE(SpinUntil([&] { return completed; })) << "the page did not load";
    ASSERT_TRUE(body);

    // What the look-up logic sees: an entry, and an audio-player heading that is not
    // empty, so the history records the word with its EmptyAudioPlayer flag false.
    const std::string lower = AsciiLower(*body);
    EXPECT_NE(lower.find(kContentMarker), std::string::npos);
    EXPECT_EQ(lower.find(kEmptyAudioMarker), std::string::npos);
    EXPECT_NE(lower.find("<h4 id=audioplayer><span class=form>went</span>"), std::string::npos) << lower;
    EXPECT_NE(lower.find("<button type=button class=say"), std::string::npos);

    for (const QString accent : {"gb", "us"}) {
        SCOPED_TRACE(accent.toStdString());
        const QString audio = "document.getElementById('say-" + accent + "')";
        EXPECT_EQ(Evaluate(view, audio + ".readyState").toInt(), 0) << "loaded before its button was pressed";
        Evaluate(view, audio + ".previousElementSibling.previousElementSibling.click(); 0");
        const bool ready = SpinUntil([&] {
            return Evaluate(view, audio + ".readyState >= 1 || " + audio + ".error !== null").toBool();
        });
        ASSERT_TRUE(ready) << "the audio element never read its source";
        EXPECT_TRUE(Evaluate(view, audio + ".error === null").toBool())
            << "media error " << Evaluate(view, audio + ".error.code").toInt();
        EXPECT_GE(Evaluate(view, audio + ".readyState").toInt(), 1);
        const double seconds = Evaluate(view, audio + ".duration").toDouble();
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 3.0);
    }
}

}  // namespace
}  // namespace lexora::test
