// The real program under Xvfb with a window manager (openbox) and a tray host
// (trayer), against a real lexora-server, in a temporary home.

#include "ProcessTestSupport.h"
#include "linux/SettingsStack.h"
#include "reports/ReportStore.h"
#include "settings/Registry.h"
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cstdio>
#include <list>
#include <set>
#include <map>
#include <sstream>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using testing::Child;

using testing::ReadFile;
using testing::Run;
using testing::WaitFor;

// Splits text at newlines and keeps only non-empty lines, so a trailing newline or a blank line in
// a tool's output never becomes an entry; "a\n\nb\n" gives {"a", "b"}.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// One window of `xwininfo -root -tree`: id, name, size and place on the screen.
struct TreeWindow {
    std::string id;
    std::string name;
    int width = 0;
    int height = 0;
    // x and y hold the absolute screen position, the second pair xwininfo prints; the tray click
    // aims at them, while the relative pair is parsed and dropped.
    int x = 0;
    int y = 0;
};

// Xvfb, openbox and trayer, once for all tests.
class Desktop {
public:
    // A function-local static, so Xvfb, openbox and trayer start on the first call only and are
    // stopped by the destructor at program exit; every test shares this one display.
    static Desktop& Get()
    {
        static Desktop desktop;
        return desktop;
    }
    const std::string& Display() const { return display_; }
    // HOME is /tmp, not a test's home, so the desktop tools and helpers never touch the program's
    // settings.
    std::vector<std::string> Environment() const
    {
        return {"DISPLAY=" + display_, "PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
    }
    // Runs an X client on the test display and returns everything it printed once it has ended; it
    // serves both queries and actions whose output is ignored.
    std::string X(const std::vector<std::string>& args) const { return Run(args, Environment()); }

    // Lists the process's windows whose name matches the regex ".", then returns the first whose
    // name is exactly `title` and whose xwininfo output reports IsViewable, so minimized or
    // unmapped windows don't count; each candidate costs two more tool runs.
    std::optional<std::string> WindowId(pid_t pid, const std::string& title) const
    {
        for (const std::string& id : Lines(X({"/usr/bin/xdotool", "search", "--all", "--pid", std::to_string(pid),
                                              "--name", "."}))) {
            const std::vector<std::string> name = Lines(X({"/usr/bin/xdotool", "getwindowname", id}));
            const std::string info = X({"/usr/bin/xwininfo", "-id", id});
            if (!name.empty() && name.front() == title && info.find("IsViewable") != std::string::npos) {
                return id;
            }
        }
        return std::nullopt;
    }
    bool HasVisibleWindow(pid_t pid, const std::string& title) const { return WindowId(pid, title).has_value(); }

    std::vector<TreeWindow> Tree() const
    {
        std::vector<TreeWindow> windows;
        for (const std::string& line : Lines(X({"/usr/bin/xwininfo", "-root", "-tree"}))) {
            TreeWindow window;
            char id[32] = {};
            const std::size_t open = line.find('"');
            // The closing quote is only searched for when an opening one exists, so a line without
            // a double-quoted name ends up skipped.
            const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            const std::size_t size = line.rfind(")  ");
            if (close == std::string::npos || size == std::string::npos ||
                std::sscanf(line.c_str(), " %31s", id) != 1) {
                continue;
            }
            int left = 0;
            int top = 0;
            // All six numbers must parse or the window is skipped; the tail "24x24+1000+2
            // +1240+2" gives width 24, height 24, x 1240, y 2.
            if (std::sscanf(line.c_str() + size + 3, "%dx%d+%d+%d +%d+%d", &window.width, &window.height, &left, &top,
                            &window.x, &window.y) == 6) {
                window.id = id;
                window.name = line.substr(open + 1, close - open - 1);
                windows.push_back(window);
            }
        }
        return windows;
    }
    // The program's icon in the tray: a small window of the program inside trayer's panel.
    std::optional<TreeWindow> TrayIcon() const
    {
        // The first match wins; the 8 to 64 pixel bounds on both sides keep larger windows named
        // lexoradict from being taken for the icon.
        for (const TreeWindow& window : Tree()) {
            if (window.name == "lexoradict" && window.width >= 8 && window.width <= 64 && window.height >= 8 &&
                window.height <= 64) {
                return window;
            }
        }
        return std::nullopt;
    }

private:
    // With -displayfd 1, Xvfb picks a free display number and prints it to its standard output,
    // the pipe StartChild made, so ReadLine blocks until the number arrives. openbox and trayer
    // get that display, and the wait of up to 20 seconds lets trayer's window appear before any
    // test looks for the tray.
    Desktop()
    {
        xvfb_ = testing::StartChild({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten",
                                     "tcp"});
        display_ = ":" + testing::ReadLine(xvfb_);
        openbox_ = testing::StartChild({"/usr/bin/openbox", "--sm-disable"}, Environment());
        trayer_ = testing::StartChild({"/usr/bin/trayer", "--edge", "top", "--align", "right"}, Environment());
        WaitFor([this] { return !Lines(X({"/usr/bin/xdotool", "search", "--classname", "trayer"})).empty(); }, 20);
    }
    // Stops trayer, then openbox, then Xvfb, the clients before their server; a child whose pid is
    // not positive is skipped.
    ~Desktop()
    {
        for (Child* child : {&trayer_, &openbox_, &xvfb_}) {
            if (child->pid > 0) {
                testing::Kill(*child, SIGTERM);
            }
        }
    }
    Child xvfb_;
    Child openbox_;
    Child trayer_;
    std::string display_;
};

// Each test gets its own temporary root with a home, an installed copy of the program and a fresh
// server with an empty report database; only the desktop is shared.
class ProgramEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/lexora-e2e-XXXXXX";
        root_ = ::mkdtemp(pattern);
        home_ = root_ / "home";
        fs::create_directories(home_ / "run");
        // Mode 0700 (owner_all, replace): a runtime folder that others can enter is not used for
        // the instance lock, as SingleInstanceTest shows.
        fs::permissions(home_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        // The name mixes Chinese characters, spaces and an apostrophe, and the launcher test below
        // expects the Exec path quoted.
        folder_ = InstallProgram("Lexora 词典 it's");
        StartServer();
    }
    // Programs still running get SIGKILL and the server gets SIGTERM; Kill also reaps each child
    // before the temporary tree is removed.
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
        fs::remove_all(root_);
    }

    // Copies the built program and its icon into root_/apps/<name>; copy_file throws if the target
    // exists, so each name can be installed only once per test.
    fs::path InstallProgram(const std::string& name)
    {
        const fs::path folder = root_ / "apps" / name;
        fs::create_directories(folder);
        fs::copy_file(LEXORADICT_PROGRAM, folder / "lexoradict");
        fs::copy_file(LEXORA_ICON, folder / "lexoradict.png");
        return folder;
    }

    void StartServer()
    {
        fs::create_directories(root_ / "release");
        server_ = testing::StartChild({LEXORA_SERVER, "--port", "0", "--database", (root_ / "reports.sqlite3").string(),
                                       "--release", (root_ / "release").string()});
        const std::string line = testing::ReadLine(server_);
        const std::size_t start = line.find("serving ") + 8;
        serviceUrl_ = line.substr(start, line.find(' ', start) - start);
        // A failure here is fatal inside SetUp, so gtest skips the test body.
        ASSERT_TRUE(serviceUrl_.starts_with("http://127.0.0.1:")) << line;
    }

    // `withDisplay` false: a start that must not need one.
    Child& Start(const fs::path& folder, const std::vector<std::string>& arguments = {},
                 std::optional<std::string> serviceUrl = std::nullopt, bool withDisplay = true)
    {
        std::vector<std::string> args{(folder / "lexoradict").string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        // The program's environment holds only these entries: the test's home and runtime folder,
        // the fixture's server unless another URL is given, and the sandbox switch.
        std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                             "LANG=C.UTF-8", "HOME=" + home_.string(),
                                             "XDG_RUNTIME_DIR=" + (home_ / "run").string(),
                                             "LEXORA_SERVICE_URL=" + serviceUrl.value_or(serviceUrl_),
                                             "QTWEBENGINE_DISABLE_SANDBOX=1"};
        // Without DISPLAY, the program can only succeed on paths that need no X connection; the
        // callers use this to prove that a hand-over start never touches the display.
        if (withDisplay) {
            environment.push_back("DISPLAY=" + Desktop::Get().Display());
        }
        // The returned reference stays valid as more programs start, because programs_ is a
        // std::list.
        programs_.push_back(testing::StartChild(args, environment));
        return programs_.back();
    }

    // Opens the server's database afresh on each call, so it sees reports written since; a
    // database that can't be opened counts as zero reports, and WaitFor then keeps polling.
    std::size_t Reports(const std::string& event) const
    {
        std::string error;
        const std::unique_ptr<ReportStore> store = ReportStore::Open((root_ / "reports.sqlite3").string(), error);
        if (!store) {
            return 0;
        }
        const std::vector<UsageReport> all = store->All();
        return static_cast<std::size_t>(
            std::count_if(all.begin(), all.end(), [&](const UsageReport& report) { return report.event == event; }));
    }

    // Reads settings from the files the program uses for this home; the lookup answers only HOME,
    // so every other variable reads as unset. Integers come back as decimal text, with -1 passed
    // as ReadInteger's default, which is why the checks below compare against "-1".
    std::string Setting(lexora::Setting setting) const
    {
        const EnvironmentLookup environment = [this](const std::string& name) -> std::optional<std::string> {
            if (name == "HOME") {
                return home_.string();
            }
            return std::nullopt;
        };
        std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(SettingsLocationsFrom(environment));
        clsRegistry registry(*backend, environment);
        ProgramSettings settings(registry);
        return DefinitionOf(setting).kind == SettingKind::Integer ? std::to_string(settings.ReadInteger(setting, -1))
                                                                   : settings.ReadText(setting);
    }

    // Records the folder as AppPath, as an earlier start would have; tests that call it go
    // straight to the start report with no options dialog to answer.
    void RecordInstallation(const fs::path& folder)
    {
        const EnvironmentLookup environment = [this](const std::string& name) -> std::optional<std::string> {
            return name == "HOME" ? std::optional<std::string>(home_.string()) : std::nullopt;
        };
        std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(SettingsLocationsFrom(environment));
        clsRegistry registry(*backend, environment);
        ProgramSettings(registry).Write(lexora::Setting::AppPath, folder.string());
    }

    // The main window is created once the start report arrives (the load step sends it).
    void WaitForStartReport(std::size_t count)
    {
        // The count is cumulative over the test's database, so the Nth start of a test waits for
        // N; the default limit is 60 seconds.
        ASSERT_TRUE(WaitFor([&] { return Reports("start") >= count; })) << "no start report";
    }

    // True only for an exit status of 0 within 6000 polls of 10 ms, about a minute; death by a
    // signal maps to 128 + signal and fails, and so does a timeout, which returns nullopt.
    bool QuitBySignal(Child& program)
    {
        ::kill(program.pid, SIGTERM);
        const std::optional<int> status = testing::WaitForExitPolling(program, 6000);
        return status == 0;
    }

    fs::path root_;
    fs::path home_;
    fs::path folder_;
    Child server_;
    std::string serviceUrl_;
    std::list<Child> programs_;  // stable references while more programs start
};

TEST_F(ProgramEndToEndTest, FreshInstallSecondStartSecondInstanceAndQuits)
{
    const Desktop& desktop = Desktop::Get();
    Child& first = Start(folder_);
    // A fresh home has no settings, so the first start shows the options dialog, and the report
    // "fistrun" must already be sent by then.
    ASSERT_TRUE(WaitFor([&] { return desktop.HasVisibleWindow(first.pid, "配置"); })) << "no options dialog";
    EXPECT_EQ(Reports("fistrun"), 1u);
    EXPECT_EQ(Reports("start"), 0u);  // the main window comes after the dialog

    const std::string dialog = *desktop.WindowId(first.pid, "配置");
    // --sync waits until the dialog is active before Return is pressed, so the key reaches the
    // dialog.
    desktop.X({"/usr/bin/xdotool", "windowactivate", "--sync", dialog, "key", "--clearmodifiers", "Return"});
    WaitForStartReport(1);
    EXPECT_TRUE(WaitFor([&] { return desktop.HasVisibleWindow(first.pid, "Lexora桌面版"); }));

    const fs::path desktopLauncher = home_ / "Desktop/Lexora桌面版.desktop";
    const fs::path menuLauncher = home_ / ".local/share/applications/Lexora桌面版.desktop";
    for (const fs::path& launcher : {desktopLauncher, menuLauncher}) {
        // The Exec path must be quoted because the folder name holds spaces and an apostrophe; the
        // expected text ends in a newline, so nothing may follow the closing quote.
        EXPECT_NE(ReadFile(launcher).find("Exec=\"" + folder_.string() + "/lexoradict\"\n"), std::string::npos)
            << launcher;
    }
    // The autostart entry must end in " -bg", the flag whose exact form the hidden-start test
    // checks.
    EXPECT_NE(ReadFile(home_ / ".config/autostart/lexoradict.desktop").find(" -bg\n"), std::string::npos);
    EXPECT_EQ(Setting(lexora::Setting::AppPath), folder_.string());
    EXPECT_EQ(Setting(lexora::Setting::Version), "0.9.916");
    EXPECT_EQ(Setting(lexora::Setting::AutoPlay), "1");
    EXPECT_EQ(Setting(lexora::Setting::StartPage), serviceUrl_);

    // A second instance ends at once: nothing sent, nothing written.
    const std::string settingsBefore = ReadFile(home_ / ".config/lexoradict/HKEY_CURRENT_USER.reg");
    // The settings file is compared byte for byte after the second instance ends, to prove it
    // wrote nothing; it must exit 0 within about 10 seconds.
    Child& second = Start(folder_, {"-bg"});
    EXPECT_EQ(testing::WaitForExitPolling(second, 1000), 0);
    EXPECT_EQ(Reports("start"), 1u);
    EXPECT_EQ(ReadFile(home_ / ".config/lexoradict/HKEY_CURRENT_USER.reg"), settingsBefore);

    ASSERT_TRUE(QuitBySignal(first));
    EXPECT_EQ(Reports("quit"), 1u);
    // After the signal quit, the window's size and position were saved, so they no longer read as
    // the -1 default.
    EXPECT_NE(Setting(lexora::Setting::Width), "-1");
    EXPECT_NE(Setting(lexora::Setting::Left), "-1");

    // Second start: no report "fistrun", no dialog, launchers untouched.
    const auto launcherTime = fs::last_write_time(menuLauncher);
    // The menu launcher's modification time must stay what it was before this start.
    Child& again = Start(folder_);
    WaitForStartReport(2);
    EXPECT_TRUE(WaitFor([&] { return desktop.HasVisibleWindow(again.pid, "Lexora桌面版"); }));
    EXPECT_EQ(Reports("fistrun"), 1u);
    EXPECT_FALSE(desktop.HasVisibleWindow(again.pid, "配置"));
    EXPECT_EQ(fs::last_write_time(menuLauncher), launcherTime);

    // Quit from the tray menu: right click on the icon, then the menu's "退出程序(&Q)".
    ASSERT_TRUE(WaitFor([&] { return desktop.TrayIcon().has_value(); }, 20)) << "no tray icon";
    const TreeWindow icon = *desktop.TrayIcon();
    // Ids of the windows already present, so the pop-up menu shows up as a new window named
    // lexoradict.
    std::set<std::string> before;
    for (const TreeWindow& window : desktop.Tree()) {
        before.insert(window.id);
    }
    // A right click (button 3) at the icon's centre; an icon at x 1240 with width 24 gets the
    // pointer at x 1252.
    desktop.X({"/usr/bin/xdotool", "mousemove", std::to_string(icon.x + icon.width / 2),
               std::to_string(icon.y + icon.height / 2), "click", "3"});
    ASSERT_TRUE(WaitFor([&] {
        for (const TreeWindow& window : desktop.Tree()) {
            if (window.name == "lexoradict" && !before.contains(window.id)) {
                return true;  // the pop-up menu
            }
        }
        return false;
    }, 10)) << "no menu";
    // "q" is the accelerator of the menu entry, the Q in "退出程序(&Q)".
    desktop.X({"/usr/bin/xdotool", "key", "q"});
    EXPECT_EQ(testing::WaitForExitPolling(again, 6000), 0);
    EXPECT_EQ(Reports("quit"), 2u);
}

// Only the single argument "-bg" in that exact case starts hidden; "-BG", "-bg" followed by
// another argument, and no argument at all all show the main window.
TEST_F(ProgramEndToEndTest, OnlyExactlyDashBgOrOfflineStartsHidden)
{
    const Desktop& desktop = Desktop::Get();
    RecordInstallation(folder_);
    const struct {
        std::vector<std::string> arguments;
        bool shown;
    } cases[] = {{{"-bg"}, false}, {{"-BG"}, true}, {{"-bg", "x"}, true}, {{}, true}};
    std::size_t starts = 0;
    for (const auto& c : cases) {
        Child& program = Start(folder_, c.arguments);
        // Waiting for the start report first means the 3-second window check begins after loading,
        // so a slow start is not taken for a hidden one.
        WaitForStartReport(++starts);
        const bool shown = WaitFor([&] { return desktop.HasVisibleWindow(program.pid, "Lexora桌面版"); }, 3);
        // The message joins the first argument and the count, e.g. "-bg2" for {"-bg", "x"}.
        EXPECT_EQ(shown, c.shown) << (c.arguments.empty() ? "" : c.arguments.front()) << c.arguments.size();
        ASSERT_TRUE(QuitBySignal(program));
    }
    // Each start in the loop ended with exactly one quit report.
    EXPECT_EQ(Reports("quit"), starts);

    // Offline: no service at that address.
    Child& offline = Start(folder_, {}, "http://127.0.0.1:9/");
    ASSERT_TRUE(WaitFor([&] { return desktop.TrayIcon().has_value(); })) << "no tray icon";
    EXPECT_FALSE(WaitFor([&] { return desktop.HasVisibleWindow(offline.pid, "Lexora桌面版"); }, 3));
    ASSERT_TRUE(QuitBySignal(offline));
    EXPECT_EQ(Setting(lexora::Setting::AppPath), folder_.string());
}

// The recorded AppPath names the old folder and StartMenuLnk says a menu launcher was wanted; a
// start from a new folder must rewrite that launcher's Path= line and update AppPath, and must not
// create the desktop launcher.
TEST_F(ProgramEndToEndTest, AMovedProgramRewritesItsLaunchers)
{
    RecordInstallation(folder_);
    const fs::path menuLauncher = home_ / ".local/share/applications/Lexora桌面版.desktop";
    {
        const EnvironmentLookup environment = [this](const std::string& name) -> std::optional<std::string> {
            return name == "HOME" ? std::optional<std::string>(home_.string()) : std::nullopt;
        };
        std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(SettingsLocationsFrom(environment));
        clsRegistry registry(*backend, environment);
        // The scope ends the registry and its backend before the program starts and reads the
        // settings.
        ProgramSettings(registry).Write(lexora::Setting::StartMenuLnk, 1);
    }
    // The new folder name holds spaces and a percent sign.
    const fs::path moved = InstallProgram("新 位置 100%");
    Child& program = Start(moved, {"-bg"});
    WaitForStartReport(1);
    EXPECT_NE(ReadFile(menuLauncher).find("Path=" + moved.string() + "\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(home_ / "Desktop/Lexora桌面版.desktop"));  // never asked for
    EXPECT_EQ(Setting(lexora::Setting::AppPath), moved.string());
    ASSERT_TRUE(QuitBySignal(program));
}

// The words "history.dat" holds, as the service wrote them (ASCII words only).
bool HistoryHolds(const fs::path& folder, const std::string& word)
{
    // A plain substring search of the raw bytes, read again on each call, so a word also matches
    // inside a longer entry.
    const std::string history = ReadFile(folder / "history.dat");
    return history.find(word) != std::string::npos;
}

TEST_F(ProgramEndToEndTest, ALookupFromTheCommandLineIsDoneByTheRunningInstance)
{
    const Desktop& desktop = Desktop::Get();
    RecordInstallation(folder_);
    // No instance yet: the program starts as usual, then looks the text up.
    Child& first = Start(folder_, {"--lookup", "\u201Capple,\u201D"});
    WaitForStartReport(1);
    ASSERT_TRUE(WaitFor([&] { return desktop.HasVisibleWindow(first.pid, "Lexora桌面版"); }));
    ASSERT_TRUE(WaitFor([&] { return HistoryHolds(folder_, "apple"); })) << "apple never looked up";
    // Out of view: the running instance brings its window back for the answer.
    desktop.X({"/usr/bin/xdotool", "windowminimize", "--sync", *desktop.WindowId(first.pid, "Lexora桌面版")});
    ASSERT_FALSE(desktop.HasVisibleWindow(first.pid, "Lexora桌面版"));

    // A second start hands the word over and ends: no display, no settings, no report.
    const std::string settingsBefore = ReadFile(home_ / ".config/lexoradict/HKEY_CURRENT_USER.reg");
    // With no display, this start can only succeed by handing "water" to the running instance; it
    // must exit 0 and leave the settings file unchanged.
    Child& second = Start(folder_, {"water"}, std::nullopt, false);
    EXPECT_EQ(testing::WaitForExitPolling(second, 1000), 0);
    EXPECT_TRUE(WaitFor([&] { return HistoryHolds(folder_, "water"); })) << "water never looked up";
    EXPECT_TRUE(WaitFor([&] { return desktop.HasVisibleWindow(first.pid, "Lexora桌面版"); }));
    EXPECT_EQ(ReadFile(home_ / ".config/lexoradict/HKEY_CURRENT_USER.reg"), settingsBefore);

    // The menu entry's action: the running instance looks up what another client has selected.
    desktop.X({"/bin/sh", "-c", "printf pear | /usr/bin/xclip -selection primary >/dev/null 2>&1"});
    Child& selection = Start(folder_, {"--lookup-selection"}, std::nullopt, false);
    EXPECT_EQ(testing::WaitForExitPolling(selection, 1000), 0);
    EXPECT_TRUE(WaitFor([&] { return HistoryHolds(folder_, "pear"); })) << "the selection never looked up";

    // Starts without a look-up stay what they were: nothing handed over, nothing recorded.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-bg"}, {"--lookup", "\x1b[2J"}, {"https://example.com/book"}}) {
        // Each of these starts must end with status 0 without a display; "book" never reaches the
        // history, and the start count stays at the first program's one.
        Child& other = Start(folder_, arguments, std::nullopt, false);
        EXPECT_EQ(testing::WaitForExitPolling(other, 1000), 0) << arguments.size();
    }
    EXPECT_EQ(Reports("start"), 1u);
    ASSERT_TRUE(QuitBySignal(first));
    EXPECT_FALSE(HistoryHolds(folder_, "book"));
    EXPECT_EQ(Reports("start"), 1u);
}

// A loopback port that accepts connections and never answers them.
class BlackHole {
public:
    // Port 0 (sin_port is zeroed by value initialization) lets the kernel choose a free port,
    // which getsockname reads back. Connections wait in the backlog of 64 and are never accepted,
    // so a request gets no answer.
    BlackHole()
    {
        // SOCK_CLOEXEC keeps the socket out of the programs this test starts.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 64);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    }
    // Closing the socket drops the pending connections at the end of the test.
    ~BlackHole() { ::close(fd_); }
    const std::string& Url() const { return url_; }

private:
    int fd_ = -1;
    std::string url_;
};

TEST_F(ProgramEndToEndTest, QuittingWhileTheServiceNeverAnswersStillSavesEverything)
{
    const BlackHole silent;
    RecordInstallation(folder_);
    // Every request to this service hangs, yet the quit must still save the window size and keep
    // AppPath.
    Child& program = Start(folder_, {}, silent.Url());
    ASSERT_TRUE(WaitFor([&] { return Desktop::Get().TrayIcon().has_value(); })) << "no tray icon";
    ASSERT_TRUE(QuitBySignal(program));
    EXPECT_NE(Setting(lexora::Setting::Width), "-1");
    EXPECT_EQ(Setting(lexora::Setting::AppPath), folder_.string());
}

// The quit report waits for the silent service, the online probe on the worker too.
// Once the old program's windows are gone, nothing of it keeps a new start out.
TEST_F(ProgramEndToEndTest, AStartRightAfterAQuitRuns)
{
    // The old program's quit report and online probe wait on the silent service, so it may still
    // be running when the new start comes.
    const BlackHole silent;
    RecordInstallation(folder_);
    Child& old = Start(folder_, {}, silent.Url());
    ASSERT_TRUE(WaitFor([&] { return Desktop::Get().TrayIcon().has_value(); })) << "no tray icon";
    ::kill(old.pid, SIGTERM);
    // The tray icon goes in the last steps of the shutdown, right before the windows close.
    ASSERT_TRUE(WaitFor([&] { return !Desktop::Get().TrayIcon().has_value(); })) << "the old program never closed";
    ::sleep(1);

    // The new start gets the default service and must show its window while the old process may
    // still be in its teardown.
    Child& again = Start(folder_);
    WaitForStartReport(1);
    EXPECT_TRUE(WaitFor([&] { return Desktop::Get().HasVisibleWindow(again.pid, "Lexora桌面版"); }));
    // The old program must still end, with status 0, within about a minute.
    EXPECT_EQ(testing::WaitForExitPolling(old, 6000), 0) << "the old program ended";
    ASSERT_TRUE(QuitBySignal(again));
}

}  // namespace
}  // namespace lexora
