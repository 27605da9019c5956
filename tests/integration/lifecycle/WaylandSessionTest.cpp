// The real program in a Wayland session: weston's headless backend with XWayland,
// against a real lexora-server, in a temporary home. The program must come up as an
// X11 window (placed where it was saved, able to stay on top), also where Qt's own
// Wayland platform is installed.
//
// The headless compositor has no input devices, and Xwayland's XTEST input ends the
// X server there, so input reaches the window as X events sent to it (as a window
// manager or `xdotool --window` sends them): clicks at a place in the window, keys
// to its focus widget.

#include "ProcessTestSupport.h"
#include "linux/SettingsStack.h"
#include "settings/Registry.h"
#include "settings/SettingsTable.h"
#include "words/HistoryFile.h"
#include "words/WordRecord.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <sstream>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using testing::Child;

using testing::ReadFile;
using testing::Run;
using testing::WaitFor;

// weston with its headless backend and XWayland, in a runtime folder of its own.
class WestonSession {
public:
    explicit WestonSession(const fs::path& root) : runtime_(root / "runtime")
    {
        fs::create_directories(runtime_);
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        // XWayland's sockets live where every X server's do; Xvfb makes the folder, weston does not.
        ::mkdir("/tmp/.X11-unix", 01777);
        socket_ = "wayland-lexora-" + std::to_string(::getpid());
        const fs::path log = root / "weston.log";
        weston_ = testing::StartChild({"/usr/bin/weston", "--backend=headless-backend.so", "--socket=" + socket_,
                                       "--xwayland", "--width=1280", "--height=800", "--idle-time=0",
                                       "--log=" + log.string()},
                                      {"XDG_RUNTIME_DIR=" + runtime_.string(), "PATH=/usr/bin:/bin"});
        WaitFor([&] {
            const std::string text = ReadFile(log);
            const std::size_t at = text.find("xserver listening on display ");
            if (at == std::string::npos) {
                return false;
            }
            display_ = text.substr(at + 29, text.find('\n', at) - at - 29);
            return true;
        }, 30);
    }
    ~WestonSession()
    {
        if (weston_.pid > 0) {
            testing::Kill(weston_, SIGTERM);
        }
    }
    const std::string& Display() const { return display_; }
    const std::string& Socket() const { return socket_; }
    const fs::path& Runtime() const { return runtime_; }
    std::string X(const std::vector<std::string>& args) const
    {
        return Run(args, {"DISPLAY=" + display_, "PATH=/usr/bin:/bin"});
    }

private:
    fs::path runtime_;
    std::string socket_;
    std::string display_;
    Child weston_;
};

struct XWindow {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
};

class WaylandSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lexora-wayland-XXXXXX";
        root_ = ::mkdtemp(pattern);
        home_ = root_ / "home";
        fs::create_directories(home_);
        folder_ = root_ / "app";
        fs::create_directories(folder_);
        fs::copy_file(LEXORADICT_PROGRAM, folder_ / "lexoradict");
        session_ = std::make_unique<WestonSession>(root_);
        ASSERT_FALSE(session_->Display().empty()) << "weston started no XWayland";
        fs::create_directories(root_ / "release");
        server_ = testing::StartChild({LEXORA_SERVER, "--port", "0", "--database", (root_ / "reports.sqlite3").string(),
                                       "--release", (root_ / "release").string()});
        const std::string line = testing::ReadLine(server_);
        const std::size_t start = line.find("serving ") + 8;
        serviceUrl_ = line.substr(start, line.find(' ', start) - start);
    }
    void TearDown() override
    {
        for (Child& program : programs_) {
            if (program.pid > 0) {
                testing::Kill(program);
            }
        }
        if (server_.pid > 0) {
            testing::Kill(server_, SIGTERM);
        }
        session_.reset();
        fs::remove_all(root_);
    }

    ProgramSettings& Settings()
    {
        if (!settings_) {
            environment_ = [this](const std::string& name) -> std::optional<std::string> {
                return name == "HOME" ? std::optional<std::string>(home_.string()) : std::nullopt;
            };
            backend_ = OpenSettingsBackend(SettingsLocationsFrom(environment_));
            registry_ = std::make_unique<clsRegistry>(*backend_, environment_);
            settings_ = std::make_unique<ProgramSettings>(*registry_);
        }
        return *settings_;
    }

    // As a user's Wayland session starts it: no QT_QPA_PLATFORM. Programs in the
    // test's own bin folder come first on its PATH.
    Child& Start()
    {
        programs_.push_back(testing::StartChild(
            {(folder_ / "lexoradict").string()},
            {"DISPLAY=" + session_->Display(), "WAYLAND_DISPLAY=" + session_->Socket(), "XDG_SESSION_TYPE=wayland",
             "XDG_RUNTIME_DIR=" + session_->Runtime().string(), "PATH=" + (root_ / "bin").string() + ":/usr/bin:/bin",
             "LANG=C.UTF-8",
             "HOME=" + home_.string(), "LEXORA_SERVICE_URL=" + serviceUrl_, "QTWEBENGINE_DISABLE_SANDBOX=1"}));
        return programs_.back();
    }

    // The program's main window on the X display, once it is mapped.
    std::optional<XWindow> MainWindow(pid_t pid) const
    {
        std::istringstream ids(session_->X({"/usr/bin/xdotool", "search", "--all", "--pid", std::to_string(pid),
                                            "--name", "^Lexora桌面版$"}));
        for (std::string id; std::getline(ids, id);) {
            const std::string info = session_->X({"/usr/bin/xwininfo", "-id", id});
            if (info.find("IsViewable") == std::string::npos) {
                continue;
            }
            XWindow window;
            window.id = static_cast<std::uint32_t>(std::stoul(id));
            std::sscanf(info.c_str() + info.find("Absolute upper-left X:"), "Absolute upper-left X: %d", &window.x);
            std::sscanf(info.c_str() + info.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", &window.y);
            return window;
        }
        return std::nullopt;
    }

    // A left click at (x, y) of the window, as X events sent to it.
    void Click(const XWindow& window, int x, int y) const
    {
        xcb_connection_t* connection = xcb_connect(session_->Display().c_str(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection), 0);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_button_press_event_t event{};
            event.response_type = type;
            event.detail = 1;
            event.time = XCB_CURRENT_TIME;
            event.root = root;
            event.event = window.id;
            event.child = XCB_NONE;
            event.root_x = static_cast<std::int16_t>(window.x + x);
            event.root_y = static_cast<std::int16_t>(window.y + y);
            event.event_x = static_cast<std::int16_t>(x);
            event.event_y = static_cast<std::int16_t>(y);
            event.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            event.same_screen = 1;
            xcb_send_event(connection, 0, window.id,
                           type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
        xcb_disconnect(connection);
    }

    // X events sent to a window that has only just been mapped are lost: the input
    // is sent again until its effect shows (the limit only keeps a broken program
    // from hanging the test).
    static bool SendUntil(const std::function<void()>& send, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            send();
            if (WaitFor(done, 3)) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> HistoryWords() const
    {
        std::vector<std::string> words;
        for (const WordRecord& record : ParseHistoryFile(ReadFile(folder_ / "history.dat"))) {
            words.emplace_back(UnpaddedWord(record));
        }
        return words;
    }

    fs::path root_;
    fs::path home_;
    fs::path folder_;
    std::unique_ptr<WestonSession> session_;
    Child server_;
    std::string serviceUrl_;
    std::list<Child> programs_;
    EnvironmentLookup environment_;
    std::unique_ptr<RegistryBackend> backend_;
    std::unique_ptr<clsRegistry> registry_;
    std::unique_ptr<ProgramSettings> settings_;
};

TEST_F(WaylandSessionTest, RunsOnXWaylandPlacedLooksUpStaysOnTopAndComesBackWhereItWas)
{
    // An installed program, last closed at 200, 100 pixels (15 twips each).
    Settings().Write(Setting::AppPath, folder_.string());
    Settings().Write(Setting::Left, 3000);
    Settings().Write(Setting::Top, 1500);

    Child& first = Start();
    std::optional<XWindow> window;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow(first.pid)).has_value(); }))
        << "no X11 window: the program did not take XWayland";
    // weston maps a new X window at 32, 32 before it takes the window's own place.
    const auto placedAt = [&](pid_t pid, int x, int y) {
        return WaitFor([&] {
            if (const std::optional<XWindow> found = MainWindow(pid)) {
                window = found;
            }
            return window->x == x && window->y == y;
        });
    };
    EXPECT_TRUE(placedAt(first.pid, 200, 100)) << "the saved place";

    // A typed look-up: the search box takes the click, the keys follow.
    const std::string id = std::to_string(window->id);
    EXPECT_TRUE(SendUntil(
        [&] {
            Click(*window, 100, 54);
            session_->X({"/usr/bin/xdotool", "type", "--window", id, "went"});
            session_->X({"/usr/bin/xdotool", "key", "--window", id, "Return"});
        },
        [&] { return HistoryWords() == std::vector<std::string>{"went"}; }))
        << "the look-up was not recorded";

    // The on-top button (button 1, at the title bar's right). Qt makes the window
    // anew with the flag, in the same place. (weston's own X window manager does not
    // keep a window above others: _NET_WM_STATE_ABOVE is not kept there.)
    EXPECT_TRUE(SendUntil([&] { Click(*window, 429, 9); }, [&] { return Settings().ReadInteger(Setting::OnTop) == 1; }))
        << "no click on the button";
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow(first.pid)).has_value(); }));
    EXPECT_TRUE(placedAt(first.pid, 200, 100)) << "made anew in its place";

    // Quit, then start again: the place and the on-top state come back.
    ::kill(first.pid, SIGTERM);
    ASSERT_EQ(testing::WaitForExitPolling(first, 6000), 0);
    EXPECT_EQ(Settings().ReadInteger(Setting::Left), 3000);
    EXPECT_EQ(Settings().ReadInteger(Setting::Top), 1500);
    EXPECT_EQ(Settings().ReadInteger(Setting::OnTop), 1);
    Child& again = Start();
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow(again.pid)).has_value(); }));
    EXPECT_TRUE(placedAt(again.pid, 200, 100)) << "the saved place restored";
    // The restored on-top state shows button 6, which a click turns off again.
    EXPECT_TRUE(SendUntil([&] { Click(*window, 429, 9); }, [&] { return Settings().ReadInteger(Setting::OnTop) == 0; }));
    ::kill(again.pid, SIGTERM);
    EXPECT_EQ(testing::WaitForExitPolling(again, 6000), 0);
}

// The program takes X11 for itself; a link it opens reaches the desktop's URL handler
// (here a stand-in xdg-open that writes down its environment's platform) with the
// session as it was, so the user's browser makes its own choice.
TEST_F(WaylandSessionTest, ProgramsItStartsMakeTheirOwnPlatformChoice)
{
    Settings().Write(Setting::AppPath, folder_.string());
    const fs::path opened = root_ / "opened.txt";
    fs::create_directories(root_ / "bin");
    {
        std::ofstream script(root_ / "bin" / "xdg-open");
        script << "#!/bin/sh\nprintf '%s %s\\n' \"${QT_QPA_PLATFORM-unset}\" \"$1\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(root_ / "bin" / "xdg-open", fs::perms::owner_all);

    Child& program = Start();
    std::optional<XWindow> window;
    ASSERT_TRUE(WaitFor([&] { return (window = MainWindow(program.pid)).has_value(); }));
    // Button 5 (the service's home page), right of the search box.
    EXPECT_TRUE(SendUntil([&] { Click(*window, 484, 52); }, [&] { return fs::exists(opened); }))
        << "the home page button opened nothing";
    const std::string first = ReadFile(opened).substr(0, ReadFile(opened).find('\n'));
    EXPECT_EQ(first, "unset " + serviceUrl_);
    ::kill(program.pid, SIGTERM);
    EXPECT_EQ(testing::WaitForExitPolling(program, 6000), 0);
}

}  // namespace
}  // namespace lexora
