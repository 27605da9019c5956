// The whole update with real parts: a lexora-server process serving a release
// folder signed by the build, an installed program folder with a running stand-in
// main program, settings files under a temporary XDG_CONFIG_HOME, libcurl,
// libsodium, /proc, the updater's Qt window (offscreen) and its real timers. Only
// the final message box is answered by the test.

#include "UpdaterTestSupport.h"
#include "base/QtBackgroundWork.h"
#include "linux/CurlFileDownloader.h"
#include "linux/CurlHttpTransport.h"
#include "linux/DetachedLauncher.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LocalSystemClock.h"
#include "linux/PrivateTemporaryFolder.h"
#include "linux/ProcProcessTable.h"
#include "linux/SafeProgramInstaller.h"
#include "linux/SettingsStack.h"
#include "linux/SodiumSignatureVerifier.h"
#include "time/QtTimerFactory.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdaterMainWindow.h"
#include "base/ReleaseManifest.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <regex>

#ifndef LEXORA_TEST_RELEASE
#error "LEXORA_TEST_RELEASE must name the release folder the build signed"
#endif

namespace lexora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;

// One QApplication serves the whole test program and is created on first use. The offscreen
// platform is set before construction, because Qt picks its platform plugin then; a platform set
// by the caller is kept.
QApplication& Application()
{
    // Static because Qt requires argc and argv to stay valid for the whole life of the
    // QApplication.
    static int argc = 1;
    static char name[] = "updater_end_to_end_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics are gone before a static one would go.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Stands in for the message box. It records each message as "title|text", runs onShow and always
// answers Ok, so the flow never waits for a user.
class AnsweringMessageBox final : public MessageBoxPort {
public:
    explicit AnsweringMessageBox(std::function<void()> onShow) : onShow_(std::move(onShow)) {}
    MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons, MessageIcon) override
    {
        shown.push_back(title + "|" + text);
        if (onShow_) onShow_();
        return MessageAnswer::Ok;
    }
    std::vector<std::string> shown;

private:
    std::function<void()> onShow_;
};

// A snapshot of the run, taken after the event loop stops. The arrays are indexed by row 1 to 5,
// and index 0 stays default.
struct RunResult {
    UpdateOutcome outcome = UpdateOutcome::Running;
    std::array<QString, 6> captions;
    std::array<StepIcon, 6> icons{};
    std::vector<std::string> messages;
    // Set by the window's end callback, which is called when the updater would end.
    bool ended = false;
    bool closeRefused = false;  // the test closed the window and it stayed
};

// Members are built in declaration order: paths come from root, then the backend from the
// environment, then the registry from the backend and the settings from the registry.
class UpdateEndToEndTest : public ::testing::Test {
protected:
    TemporaryFolder root;
    fs::path release = root.Path() / "release";
    fs::path install = root.Path() / "install";
    fs::path program = install / "lexoradict";
    fs::path database = root.Path() / "reports.sqlite3";
    std::string installedBytes;
    std::string releasedBytes;
    // Only the config and tmp folders under the test root are answered, and every other name reads
    // as unset, so settings and temporary files never touch the real user's.
    EnvironmentLookup environment = [this](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return (root.Path() / "config").string();
        if (name == "TMPDIR") return (root.Path() / "tmp").string();
        return std::nullopt;
    };
    std::unique_ptr<RegistryBackend> settingsBackend = OpenSettingsBackend(SettingsLocationsFrom(environment));
    clsRegistry registry{*settingsBackend, environment};
    ProgramSettings settings{registry};
    std::unique_ptr<ChildProcess> mainProgram;

    void SetUp() override
    {
        Application();
        fs::create_directories(root.Path() / "tmp");
        // Each test gets its own copy of the signed release, so a case that spoils files leaves
        // the built one intact.
        fs::copy(LEXORA_TEST_RELEASE, release);
        releasedBytes = ReadFile(release / "lexoradict.exe");
        // The installed program: the stand-in of an earlier build (other bytes, same behaviour).
        fs::create_directories(install);
        // The appended suffix makes the installed bytes differ from the released ones, so a byte
        // comparison tells whether the file was replaced.
        installedBytes = releasedBytes + "an earlier build";
        WriteFile(program, installedBytes);
        ::chmod(program.c_str(), 0755);
        settings.Write(Setting::AppPath, install.string());
        // The recorded version is 0.9.916, so the release's 0.9.917 counts as newer.
        settings.Write(Setting::Version, "0.9.916"s);
    }

    void StartMainProgram()
    {
        const fs::path report = root.Path() / "main-program.txt";
        mainProgram = std::make_unique<ChildProcess>(program.string(),
                                                     std::map<std::string, std::string>{{"LEXORA_STANDIN_REPORT", report}});
        // Waits for the report, so the main program is surely running before the updater looks for
        // it.
        ASSERT_EQ(WaitForReport(report).size(), 4u);
    }

    // Runs the updater as its program does: until the run is over, or until its
    // window closes, which ends the updater program. `closeWhen` closes the window
    // (as its close box does) the first time it holds.
    RunResult RunUpdater(const std::string& baseUrl, const std::string& screenshot,
                         const std::function<bool()>& closeWhen = {})
    {
        // Every port is declared in this frame before `flow`, so each one outlives the flow that
        // refers to it and is destroyed after it.
        IconvAnsiCodec codec;
        LocalSystemClock clock;
        // Short limits keep a silent peer from stalling a case for long.
        CurlHttpTransport transport(HttpLimits{1000ms, 3000ms});
        CurlFileDownloader downloader(DownloadLimits{1000ms, std::chrono::seconds(2), 1, 64 * 1024 * 1024});
        SodiumSignatureVerifier verifier(*ParsePublicKeyHex(LEXORA_UPDATE_PUBLIC_KEY));
        ProcProcessTable processes;  // ends only the test's installed file, no other program on the machine
        SafeProgramInstaller installer;
        QtTimerFactory timers;
        DetachedLauncher launcher;
        bool ended = false;
        UpdaterMainWindow window([&ended] { ended = true; });
        // Takes a screenshot at the moment a message appears, saved under the run's name plus
        // "-message".
        AnsweringMessageBox messageBox([&] { Save(window, screenshot + "-message"); });
        const TextFetcher fetcher(transport, codec, clock, messageBox, TextFetchOptions::Updater());
        const ServiceCatalogue catalogue(baseUrl);
        QtBackgroundWork background;  // joins its workers before what they use goes
        UpdateFlow flow(UpdateFlowPorts{fetcher, catalogue, settings, background, downloader, verifier, processes,
                                        installer, clock, timers, launcher, messageBox, window},
                        UpdateFlowSetup{PrivateTemporaryFolder(environment).value_or(""),
                                        DateTimeFormForLocale("zh_CN"), [] { return std::string("TEST-DISK"); }});
        window.show();
        // The run goes on asynchronously: the loop below pumps events until the outcome leaves
        // Running.
        flow.RunUpdate();
        // Until the run is over; the limit only keeps a broken run from hanging the suite.
        QElapsedTimer elapsed;
        elapsed.start();
        bool closed = false;
        bool closeRefused = false;
        // Loops while the run is going on, or while it is Installed but the end callback has not
        // come and row 5 is not crossed, e.g. Installed with ended false and row 5 checked keeps
        // looping. It stops once the window is hidden or 60 seconds have passed.
        while ((flow.Outcome() == UpdateOutcome::Running ||
                (flow.Outcome() == UpdateOutcome::Installed && !ended && window.Icon(5) != StepIcon::Cross)) &&
               window.isVisible() && elapsed.elapsed() < 60'000) {
            // Handles events for up to 20 ms and then sleeps 5 ms, so background workers and
            // timers advance without a busy spin.
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
            // Checked once per pass; `closed` makes the close happen only once. QWidget::close
            // returns false when the close is refused.
            if (closeWhen && !closed && closeWhen()) {
                closed = true;
                closeRefused = !window.close();
            }
        }
        Save(window, screenshot);
        // The outcome is read after the loop, so a run stopped by the time limit still reports
        // Running.
        RunResult result{flow.Outcome(), {}, {}, messageBox.shown, ended, closeRefused};
        for (int row = 1; row <= 5; ++row) {
            result.captions[row] = window.Caption(row);
            result.icons[row] = window.Icon(row);
        }
        return result;
    }

    // grab renders the widget into a pixmap, which is saved as <dir>/<name>.png.
    static void Save(QWidget& window, const std::string& name)
    {
        fs::create_directories(LEXORA_SCREENSHOT_DIR);
        window.grab().save(QString::fromStdString(std::string(LEXORA_SCREENSHOT_DIR) + "/" + name + ".png"));
    }

    // The installed program as it was, still running, nothing recorded.
    void ExpectUntouched(const char* what)
    {
        EXPECT_EQ(ReadFile(program), installedBytes) << what;
        EXPECT_EQ(settings.ReadText(Setting::Version), "0.9.916") << what;
        // An empty update time means no update was recorded.
        EXPECT_EQ(settings.ReadText(Setting::UpDateTime), "") << what;
        if (mainProgram) {
            EXPECT_FALSE(mainProgram->HasEnded()) << what << ": the main program still runs";
        }
        // A ".previous" file is the backup that a committed install leaves, so its absence shows
        // nothing was committed.
        EXPECT_FALSE(fs::exists(program.string() + ".previous")) << what;
    }

    // An update from a lexora-server process serving the release; `started` is the
    // report of the new program the updater started, which is then ended.
    RunResult RunUpdateToTheEnd(const std::string& screenshot, std::vector<long>& started)
    {
        // The new program that the updater starts inherits LEXORA_STANDIN_REPORT from this
        // process, so it reports here.
        const fs::path restarted = root.Path() / "restarted.txt";
        ::setenv("LEXORA_STANDIN_REPORT", restarted.c_str(), 1);  // the new program, started by the updater
        RunResult result;
        {
            // The server lives only for the run and is stopped before the wait for the restart
            // report.
            ServerProcess server(release, database);
            result = RunUpdater(server.BaseUrl(), screenshot);
        }
        ::unsetenv("LEXORA_STANDIN_REPORT");
        started = WaitForReport(restarted);
        if (started.size() == 4) ::kill(static_cast<pid_t>(started[0]), SIGKILL);
        return result;
    }

    // The release folder's files as the service serves them under "down/".
    std::optional<std::string> ReleaseAnswer(const std::string& target)
    {
        // Only these three files are served. Any other target yields nullopt, so the caller
        // decides what to answer.
        for (const char* name : {"lexoradict.exe", "lexoradict.manifest", "lexoradict.manifest.sig"}) {
            if (target == "/down/"s + name) return HttpAnswer(200, ReadFile(release / name));
        }
        return std::nullopt;
    }

    // Nothing was downloaded into any temporary folder.
    void ExpectNothingDownloaded(const std::string& what)
    {
        // Searched recursively, because the private folder the updater downloads into is made
        // under tmp; downloaded files begin with "_lexoradict".
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root.Path() / "tmp")) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("_lexoradict")) << what << ": " << entry.path();
        }
    }

    std::vector<std::pair<std::string, std::string>> StoredReports()
    {
        sqlite3* db = nullptr;
        std::vector<std::pair<std::string, std::string>> rows;
        // Opened read-only. If the open or the prepare fails, no rows are read, so a missing
        // database reads as no reports. Closing is still needed, because SQLite may hand back a
        // handle even when the open fails.
        if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT event, identity, version FROM usage_reports ORDER BY id", -1, &statement,
                               nullptr);
            while (statement && sqlite3_step(statement) == SQLITE_ROW) {
                // Each row becomes (event, "identity version"), e.g. ("update", "TEST-DISK
                // 1.1.916").
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                  std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))) +
                                      " " + reinterpret_cast<const char*>(sqlite3_column_text(statement, 2)));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    }
};

// With a decoy beside it: a program named like the main program and started before
// it (a lower process id), which is not the installed program and runs on.
TEST_F(UpdateEndToEndTest, UpdateWhileTheMainProgramRuns)
{
    // The decoy is started before the main program, so it holds the lower process id.
    const fs::path decoy = root.Path() / "backup_lexoradict";
    fs::copy_file(program, decoy);
    const fs::path decoyReport = root.Path() / "decoy.txt";
    ChildProcess decoyProcess(decoy.string(), {{"LEXORA_STANDIN_REPORT", decoyReport.string()}});
    ASSERT_EQ(WaitForReport(decoyReport).size(), 4u);
    StartMainProgram();
    std::vector<long> started;
    const RunResult result = RunUpdateToTheEnd("installed", started);

    EXPECT_EQ(result.outcome, UpdateOutcome::Installed);
    const int status = mainProgram->Wait();
    // Wait returns a wait status; being killed by SIGKILL shows the updater ended the program.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the running program was ended";
    EXPECT_FALSE(decoyProcess.HasEnded()) << "the decoy runs on";
    EXPECT_EQ(ReadFile(program), releasedBytes) << "replaced byte for byte";
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    // The replaced file keeps the installed program's 0755.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // The old bytes are kept beside it as the backup.
    EXPECT_EQ(ReadFile(program.string() + ".previous"), installedBytes);
    EXPECT_EQ(settings.ReadText(Setting::Version), "0.9.917");
    // The time is recorded as a four-digit year, a one- or two-digit month and day, and an
    // optional time of day.
    EXPECT_TRUE(std::regex_match(settings.ReadText(Setting::UpDateTime),
                                 std::regex(R"(\d{4}/\d{1,2}/\d{1,2}( \d{1,2}:\d\d:\d\d)?)")))
        << settings.ReadText(Setting::UpDateTime);
    // Exactly one usage report, an update from the fixed disk identity.
    EXPECT_EQ(StoredReports(), (std::vector<std::pair<std::string, std::string>>{{"update", "TEST-DISK 1.1.916"}}));
    EXPECT_EQ(result.messages, std::vector<std::string>{"在线升级|升级完成，当前为最新版本 v0.9.917"});
    ASSERT_EQ(started.size(), 4u) << "the new program started";
    EXPECT_EQ(started[3], 0) << "without arguments";
    EXPECT_TRUE(result.ended);
    // Rows 1 to 5 all end checked.
    for (int row = 1; row <= 5; ++row) EXPECT_EQ(result.icons[row], StepIcon::Check) << row;
}

// Closed while the main program is already ended, the updater still finishes: the
// new program is in place, recorded and started. Two moments: the 2 s wait after
// the end of the main program, and the update report (the service holds it).
TEST_F(UpdateEndToEndTest, ClosingTheWindowOnceTheProgramIsEndedStillFinishesTheUpdate)
{
    std::atomic<bool> reportAsked{false};
    // Answers the version and the release files. Any other request, the usage report, is flagged
    // and left unanswered, so it hangs until the transport's limit.
    RawHttpPeer peer([&](const std::string& head) -> std::optional<std::string> {
        const std::string target = TargetOf(head);
        if (target == "/cs/ver.txt") return HttpAnswer(200, "0.9.917");
        if (std::optional<std::string> file = ReleaseAnswer(target)) return file;
        reportAsked = true;
        return std::nullopt;  // the report waits until the request gives up
    });
    // The window is closed at two moments: once the main program has ended, and once the report
    // has been asked for.
    const struct {
        const char* moment;
        std::function<bool()> closeWhen;
    } moments[] = {
        {"wait", [&] { return mainProgram->HasEnded(); }},
        {"report", [&] { return reportAsked.load(); }},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.moment);
        // Each moment resets the program bytes, version, update time and flag, so the second
        // moment starts from the same state as the first.
        WriteFile(program, installedBytes);
        settings.Write(Setting::Version, "0.9.916"s);
        settings.Write(Setting::UpDateTime, ""s);
        reportAsked = false;
        // Removed so that WaitForReport sees only the report of the newly started main program.
        fs::remove(root.Path() / "main-program.txt");
        StartMainProgram();
        const fs::path restarted = root.Path() / (std::string("restarted-") + m.moment + ".txt");
        ::setenv("LEXORA_STANDIN_REPORT", restarted.c_str(), 1);
        const RunResult result = RunUpdater(peer.BaseUrl(), std::string("closed-during-") + m.moment, m.closeWhen);
        ::unsetenv("LEXORA_STANDIN_REPORT");
        const std::vector<long> started = WaitForReport(restarted);
        if (started.size() == 4) ::kill(static_cast<pid_t>(started[0]), SIGKILL);

        // The window refused the close while the update was still going on.
        EXPECT_TRUE(result.closeRefused);
        EXPECT_EQ(result.outcome, UpdateOutcome::Installed);
        EXPECT_TRUE(ReadFile(program) == releasedBytes) << "the new program is in place";
        EXPECT_EQ(settings.ReadText(Setting::Version), "0.9.917");
        EXPECT_NE(settings.ReadText(Setting::UpDateTime), "");
        EXPECT_EQ(started.size(), 4u) << "the new program started";
        EXPECT_TRUE(result.ended);
    }
}

TEST_F(UpdateEndToEndTest, UpToDate)
{
    StartMainProgram();
    // The same version as the release, so the release is not newer.
    settings.Write(Setting::Version, "0.9.917"s);
    ServerProcess server(release, database);
    const RunResult result = RunUpdater(server.BaseUrl(), "up-to-date");
    EXPECT_EQ(result.outcome, UpdateOutcome::UpToDate);
    EXPECT_EQ(result.captions[2], "已经是最新版本，无需升级");
    EXPECT_EQ(ReadFile(program), installedBytes);
    EXPECT_FALSE(mainProgram->HasEnded());
    // Nothing may be downloaded when no newer version exists.
    ExpectNothingDownloaded("up to date");
}

// Another user took the folder name the updater once used in the shared temporary
// folder (and the runtime folder is someone else's): the update goes on regardless.
TEST_F(UpdateEndToEndTest, FoldersOthersHoldDoNotBlockTheUpdate)
{
    // The planted folder has the predictable name, but it is owned by another user and closed with
    // 0700.
    const fs::path planted = root.Path() / "tmp" / ("lexoradict-" + std::to_string(::getuid()));
    const fs::path othersRuntime = root.Path() / "run";
    for (const fs::path& folder : {planted, othersRuntime}) {
        fs::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        // chown to another user needs privilege; without it the test fails outright.
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
    }
    // Replaced before the updater runs, which reads it through PrivateTemporaryFolder. The
    // settings were opened with the earlier lookup, which gives the same config folder.
    environment = [this, othersRuntime](const std::string& name) -> std::optional<std::string> {
        if (name == "XDG_CONFIG_HOME") return (root.Path() / "config").string();
        if (name == "TMPDIR") return (root.Path() / "tmp").string();
        if (name == "XDG_RUNTIME_DIR") return othersRuntime.string();
        return std::nullopt;
    };
    StartMainProgram();
    std::vector<long> started;
    const RunResult result = RunUpdateToTheEnd("squatted", started);
    EXPECT_EQ(result.outcome, UpdateOutcome::Installed);
    EXPECT_EQ(ReadFile(program), releasedBytes);
    EXPECT_EQ(settings.ReadText(Setting::Version), "0.9.917");
    // The planted folder must stay empty.
    EXPECT_TRUE(fs::is_empty(planted)) << "the planted folder is not used";
}

TEST_F(UpdateEndToEndTest, NoAnswerOrARefusedConnectionCrossesRowOne)
{
    StartMainProgram();
    {
        // The peer never answers.
        RawHttpPeer silent([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
        const RunResult result = RunUpdater(silent.BaseUrl(), "no-answer");
        EXPECT_EQ(result.outcome, UpdateOutcome::NoAnswer);
        EXPECT_EQ(result.icons[1], StepIcon::Cross);
    }
    ExpectUntouched("no answer");
    // A connection that is refused outright must end the same way as silence.
    const RunResult refused = RunUpdater("http://127.0.0.1:" + std::to_string(RefusedPort()) + "/", "refused");
    EXPECT_EQ(refused.outcome, UpdateOutcome::NoAnswer);
    EXPECT_EQ(refused.icons[1], StepIcon::Cross);
    ExpectUntouched("refused");
}

// A service that publishes something other than a version, with a valid signed
// release behind it: nothing is downloaded, ended, replaced or recorded.
TEST_F(UpdateEndToEndTest, APublishedTextThatIsNoVersionInstallsNothing)
{
    StartMainProgram();
    // Each text must be rejected as a whole: markup around a version, a trailing CRLF, or four
    // parts.
    for (const std::string published : {"<img src=\"file:///dev/zero\">9.9.9"s, "<b>0.9.917</b>"s, "0.9.917\r\n"s,
                                        "0.9.917.1"s}) {
        std::atomic<int> downloads = 0;
        RawHttpPeer peer([&](const std::string& head) -> std::optional<std::string> {
            const std::string target = TargetOf(head);
            if (target == "/cs/ver.txt") return HttpAnswer(200, published);
            // Counts every request for a release file; the count must stay zero.
            if (target.starts_with("/down/")) ++downloads;
            return ReleaseAnswer(target).value_or(HttpAnswer(404, ""));
        });
        const RunResult result = RunUpdater(peer.BaseUrl(), "no-version");
        EXPECT_EQ(result.outcome, UpdateOutcome::NoAnswer) << published;
        EXPECT_EQ(result.icons[1], StepIcon::Cross) << published;
        EXPECT_EQ(downloads, 0) << published;
        // No message box is shown for a rejected text.
        EXPECT_TRUE(result.messages.empty()) << published;
        ExpectUntouched(published.c_str());
    }
}

// The release is what its signed manifest says, or nothing of it is installed.
TEST_F(UpdateEndToEndTest, DownloadsThatFailOrDoNotMatchTheirSignedManifestInstallNothing)
{
    StartMainProgram();
    std::string tampered = releasedBytes;
    // Flips one bit of the middle byte, so the length stays the same but the digest differs.
    tampered[tampered.size() / 2] ^= 0x20;
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"404", [&] { fs::remove(release / "lexoradict.exe"); }},
        {"tampered program", [&] { WriteFile(release / "lexoradict.exe", tampered); }},
        {"no manifest", [&] { fs::remove(release / "lexoradict.manifest"); }},
        {"no manifest signature", [&] { fs::remove(release / "lexoradict.manifest.sig"); }},
        {"tampered program with a manifest to match", [&] {
             // This manifest matches the tampered file, but the manifest's old signature no longer
             // covers it.
             WriteFile(release / "lexoradict.exe", tampered);
             const std::optional<FileDigest> digest =
                 SodiumSignatureVerifier(*ParsePublicKeyHex(LEXORA_UPDATE_PUBLIC_KEY)).Digest(release / "lexoradict.exe");
             ASSERT_TRUE(digest.has_value());
             WriteFile(release / "lexoradict.manifest",
                       FormatReleaseManifest({{0, 9, 917}, digest->length, digest->sha256}));
         }},
        {"the signed release of another version", [&] { WriteFile(release / "ver.txt", "0.9.918"); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the signed release, because the previous case
        // spoiled it.
        fs::remove_all(release);
        fs::copy(LEXORA_TEST_RELEASE, release);
        c.spoil();
        // A new server for each case serves the spoiled folder.
        ServerProcess server(release, database);
        const RunResult result = RunUpdater(server.BaseUrl(), std::string("download-") + c.what);
        EXPECT_EQ(result.outcome, UpdateOutcome::DownloadFailed) << c.what;
        EXPECT_EQ(result.icons[3], StepIcon::Cross) << c.what;
        EXPECT_EQ(result.captions[3], "文件下载失败，请稍候再试") << c.what;
        ExpectUntouched(c.what);
    }
}

// Only a newer version than the installed one is fetched: the service cannot put
// back an older signed release, nor reinstall the same one.
TEST_F(UpdateEndToEndTest, APublishedVersionThatIsNotNewerFetchesNothing)
{
    StartMainProgram();
    // Versions are compared part by part as numbers: 99 is less than 916, so 0.9.99 is older,
    // although "99" sorts after "916" as text.
    for (const char* published : {"0.9.916", "0.9.915", "0.9.99", "0.0.1"}) {
        WriteFile(release / "ver.txt", published);
        ServerProcess server(release, database);
        const RunResult result = RunUpdater(server.BaseUrl(), "not-newer");
        EXPECT_EQ(result.outcome, UpdateOutcome::UpToDate) << published;
        EXPECT_EQ(result.captions[2], "已经是最新版本，无需升级") << published;
        ExpectUntouched(published);
        ExpectNothingDownloaded(published);
    }
}

TEST_F(UpdateEndToEndTest, ATruncatedTransferInstallsNothing)
{
    StartMainProgram();
    RawHttpPeer peer([&](const std::string& head) -> std::optional<std::string> {
        const std::string target = TargetOf(head);
        if (target == "/cs/ver.txt") return HttpAnswer(200, "0.9.917");
        if (target == "/down/lexoradict.exe") {
            const std::string whole = HttpAnswer(200, releasedBytes);
            // The headers announce the full length, but half the body is dropped, so the
            // connection closes early.
            return whole.substr(0, whole.size() - releasedBytes.size() / 2);  // closes early
        }
        return ReleaseAnswer(target).value_or(HttpAnswer(404, ""));
    });
    const RunResult result = RunUpdater(peer.BaseUrl(), "truncated");
    EXPECT_EQ(result.outcome, UpdateOutcome::DownloadFailed);
    EXPECT_EQ(result.icons[3], StepIcon::Cross);
    ExpectUntouched("truncated");
}

TEST_F(UpdateEndToEndTest, AnUnwritableProgramFolderEndsNothingAndChangesNothing)
{
    StartMainProgram();
    ServerProcess server(release, database);
    ::chmod(install.c_str(), 0555);
    RunResult result;
    {
        FilePermissionsEnforced enforced;
        result = RunUpdater(server.BaseUrl(), "unwritable");
    }
    ::chmod(install.c_str(), 0755);
    EXPECT_EQ(result.outcome, UpdateOutcome::InstallFailed);
    // The download succeeded; only the install row is crossed.
    EXPECT_EQ(result.icons[3], StepIcon::Check);
    EXPECT_EQ(result.icons[4], StepIcon::Cross);
    EXPECT_EQ(result.captions[4], "更新失败，原程序未改动");
    ExpectUntouched("unwritable");
    // No usage report is stored when nothing was installed.
    EXPECT_TRUE(StoredReports().empty());
}

}  // namespace
}  // namespace lexora::testing
