// The updater's run, outcome by outcome, in simulated time.

#include "SimulatedTime.h"
#include "UpdaterTestDoubles.h"
#include "settings/MemoryRegistryBackend.h"
#include "updater/UpdateFlow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace updater_text;

// The URLs the flow is expected to build from kBase; the scripted doubles answer only these exact
// strings.
constexpr const char* kBase = "http://dict.test/";
constexpr const char* kVersionUrl = "http://dict.test/cs/ver.txt";
constexpr const char* kProgramUrl = "http://dict.test/down/lexoradict.exe";
constexpr const char* kManifestUrl = "http://dict.test/down/lexoradict.manifest";
constexpr const char* kManifestSignatureUrl = "http://dict.test/down/lexoradict.manifest.sig";
// The hs value is the text that UpdaterRig's identifier function returns.
constexpr const char* kReportUrl = "http://dict.test/cs/sendinfo.asp?a=update&hs=WD-42&v=1.1.916";
// The private temporary folder; the downloads land here under underscore-prefixed names, as the
// successful run's log shows.
constexpr const char* kTemp = "/tmp/lexoradict-1000";

// Connects every UpdateFlow port to a scripted or recording double. All of them write to one
// EventLog, so tests can check the order of events by their position in it. Members are
// initialised in declaration order, so log, time, transport and the registry chain exist before
// anything that takes them by reference. Because flow is declared last, it is destroyed first,
// before the doubles it refers to.
struct UpdaterRig {
    EventLog log;
    SimulatedTime time;
    ScriptedTransport transport{log};
    AsciiCodec codec;
    ScriptedMessageBox messageBox{log};
    TextFetcher fetcher{transport, codec, time, messageBox, TextFetchOptions::Updater()};
    ServiceCatalogue catalogue{kBase};
    MemoryRegistryBackend registryBackend;
    // The registry's second argument returns no value for any name it is given.
    clsRegistry registry{registryBackend, [](const std::string&) { return std::optional<std::string>(); }};
    ProgramSettings settings{registry};
    QueuedWork background;
    ScriptedDownloader downloader{log};
    ScriptedVerifier verifier{log};
    ScriptedProcesses processes{log};
    ScriptedInstaller installer{log};
    RecordingLauncher launcher{log};
    RecordingWindow window{log};
    std::unique_ptr<UpdateFlow> flow;

    // A published 0.9.917, the program 0.9.916 installed in /opt/lexora and running.
    UpdaterRig()
    {
        transport.answers[kVersionUrl] = {"0.9.917"};
        transport.answers[kReportUrl] = {"OK"};
        // The program download reports 0, then half, then all of 8192 bytes, as {received, total}
        // pairs. The manifest and signature downloads succeed without progress reports.
        downloader.scripts[kProgramUrl] = {true, {{0, 0}, {4096, 8192}, {8192, 8192}}};
        downloader.scripts[kManifestUrl] = {true, {}};
        downloader.scripts[kManifestSignatureUrl] = {true, {}};
        settings.Write(Setting::Version, "0.9.916"s);
        settings.Write(Setting::AppPath, "/opt/lexora"s);
        // The updater itself and the installed program are both running. The failure tests expect
        // all three entries to still be there, so nothing was ended.
        processes.running = {"/usr/bin/bash", "/tmp/lexoradict-1000/lexoradictupdate", "/opt/lexora/lexoradict"};
        // The same SimulatedTime fills two ports. The zh_CN form fixes how UpDateTime is written,
        // and the lambda supplies the hs value of the report URL.
        flow = std::make_unique<UpdateFlow>(
            UpdateFlowPorts{fetcher, catalogue, settings, background, downloader, verifier, processes, installer,
                            time, time, launcher, messageBox, window},
            UpdateFlowSetup{kTemp, DateTimeFormForLocale("zh_CN"), [] { return std::string("WD-42"); }});
    }

    // RunUpdate only queues work. Draining runs the queued completions so the test sees their
    // effects before it asserts.
    void Start()
    {
        flow->RunUpdate();
        background.Drain();
    }
    // Moving simulated time fires any timers that are due. The drain then delivers whatever work
    // those timers queued.
    void Advance(std::chrono::milliseconds duration)
    {
        time.Advance(duration);
        background.Drain();
    }
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& e) { return e.starts_with(prefix); });
    }
    // Returns log.size() when no entry matches, so a missing event counts as later than every
    // logged one.
    std::size_t Position(const std::string& prefix) const
    {
        return std::find_if(log.begin(), log.end(), [&](const std::string& e) { return e.starts_with(prefix); }) -
               log.begin();
    }
};

TEST(UpdateFlowTest, AtStartRowOneIsCurrentAndItsCaptionAnimatesEveryHalfSecond)
{
    UpdaterRig rig;
    // Nothing is drained, so the version request is still pending and row 1 stays current.
    rig.flow->RunUpdate();  // the version request has not come back yet
    EXPECT_EQ(rig.window.icons[1], StepIcon::Arrow);
    EXPECT_EQ(rig.window.HighlightedRows(), std::vector<int>{1});
    EXPECT_EQ(rig.flow->Step(), 0);

    // The dots cycle one, two, three and back to one, every 500 ms.
    const char* expected[] = {"连接服务器.", "连接服务器..", "连接服务器...", "连接服务器.", "连接服务器.."};
    // No dots yet at 499 ms.
    rig.time.Advance(499ms);
    EXPECT_EQ(rig.window.captions[1], "");
    for (const char* caption : expected) {
        // The first 1 ms step reaches the 500 ms tick; each later step adds a full 500 ms, so the
        // ticks fall at 0.5, 1.0, 1.5, 2.0 and 2.5 s.
        rig.time.Advance(rig.window.captions[1].empty() ? 1ms : 500ms);
        EXPECT_EQ(rig.window.captions[1], caption);
    }
}

TEST(UpdateFlowTest, NoAnswerCrossesRowOneAndStops)
{
    // A missing answer and an empty answer both end the run as NoAnswer.
    for (const std::optional<std::string>& answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        UpdaterRig rig;
        rig.transport.answers[kVersionUrl] = {answer};
        rig.Start();
        EXPECT_EQ(rig.window.icons[1], StepIcon::Cross);
        EXPECT_EQ(rig.window.icons[2], StepIcon::None);
        EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::NoAnswer);
        rig.Advance(5s);
        // Five seconds later the caption is still blank, so no timer keeps appending dots after
        // the cross.
        EXPECT_EQ(rig.window.captions[1], "") << "the animation stopped";
        EXPECT_FALSE(rig.Logged("download"));
        EXPECT_TRUE(rig.messageBox.shown.empty());
        EXPECT_FALSE(rig.window.ended);
    }
}

// With the recorded version equal to the published one, there is nothing to update.
TEST(UpdateFlowTest, RecordedVersionEqualToThePublishedOneEndsAtRowTwo)
{
    UpdaterRig rig;
    rig.settings.Write(Setting::Version, "0.9.917"s);
    rig.Start();
    // Exactly one request, to the bare version URL.
    EXPECT_EQ(rig.transport.requests, std::vector<std::string>{kVersionUrl}) << "no random suffix";
    // Once the answer comes, row 1's caption settles on its text without dots.
    EXPECT_EQ(rig.window.captions[1], "连接服务器");
    EXPECT_EQ(rig.window.icons[1], StepIcon::Check);
    EXPECT_EQ(rig.window.icons[2], StepIcon::Check);
    EXPECT_EQ(rig.window.captions[2], kUpToDate);
    EXPECT_EQ(rig.window.HighlightedRows(), std::vector<int>{2});
    EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::UpToDate);
    // The up-to-date caption survives 3 s, so no animation runs on row 2.
    rig.Advance(3s);
    EXPECT_EQ(rig.window.captions[2], kUpToDate);
    EXPECT_FALSE(rig.Logged("download"));
    EXPECT_FALSE(rig.window.ended);
}

// Only a version newer than the installed one (the recorded "Version"; without one,
// the main program this updater came with, 0.9.916) is fetched: an older signed
// release is never put back.
TEST(UpdateFlowTest, OnlyAVersionNewerThanTheInstalledOneIsAnUpdate)
{
    struct Case {
        std::optional<std::string> recorded;
        std::string published;
        bool update;
    };
    // The comparison goes part by part as numbers. 0.9.10 is newer than 0.9.9, which a text
    // comparison would reverse, and 1.0.0 beats 0.99.999 on its first part. With no recorded
    // version, 0.9.916 is the baseline, so 0.9.917 updates and 0.9.916 does not.
    const Case cases[] = {
        {"0.9.916", "0.9.917", true},   {"0.9.917", "0.9.916", false}, {"0.9.917", "0.9.917", false},
        {"0.9.9", "0.9.10", true},      {"0.9.10", "0.9.9", false},    {"1.0.0", "0.99.999", false},
        {std::nullopt, "0.9.917", true}, {std::nullopt, "0.9.916", false}, {"<b>9.9.9</b>", "0.9.915", false},
    };
    for (const Case& c : cases) {
        UpdaterRig rig;
        if (c.recorded) {
            rig.settings.Write(Setting::Version, *c.recorded);
        } else {
            rig.settings.Delete(Setting::Version);
        }
        rig.transport.answers[kVersionUrl] = {c.published};
        rig.Start();
        rig.Advance(5s);
        const std::string what = c.recorded.value_or("none") + " <- " + c.published;
        // The manifest is the first download of an update, so its log entry marks whether the
        // published version counted as newer.
        EXPECT_EQ(rig.Logged("download "s + kManifestUrl), c.update) << what;
        if (!c.update) {
            EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::UpToDate) << what;
            EXPECT_EQ(rig.window.captions[2], kUpToDate) << what;
            EXPECT_FALSE(rig.Logged("kill")) << what;
            // A version that was not updated is left as it was; a deleted one reads back as empty.
            EXPECT_EQ(rig.settings.ReadText(Setting::Version), c.recorded.value_or("")) << what;
        }
    }
}

// Whatever the service sends that is no version is not shown, compared or
// recorded: the run ends as without an answer.
TEST(UpdateFlowTest, APublishedTextThatIsNoVersionDownloadsEndsAndRecordsNothing)
{
    // Refused texts: a trailing line break, markup around or before a version, a part with a
    // leading zero, and an overlong digit run.
    const std::string published[] = {"0.9.917\r\n", "<html>404</html>", "<img src=\"file:///dev/zero\">9.9.9",
                                     "<a href=\"file:///etc/passwd\">0.9.917</a>", "0.9.0917",
                                     std::string(100, '1')};
    for (const std::string& text : published) {
        UpdaterRig rig;
        rig.transport.answers[kVersionUrl] = {text};
        rig.Start();
        rig.Advance(5s);
        EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::NoAnswer) << text;
        EXPECT_EQ(rig.window.icons[1], StepIcon::Cross) << text;
        EXPECT_FALSE(rig.Logged("download")) << text;
        EXPECT_FALSE(rig.Logged("kill")) << text;
        EXPECT_TRUE(rig.messageBox.shown.empty()) << text;
        // The recorded version stays at the rig's 0.9.916.
        EXPECT_EQ(rig.settings.ReadText(Setting::Version), "0.9.916") << text;
        // No refused text reaches any row caption, even in part.
        for (int row = 1; row <= 5; ++row) {
            EXPECT_EQ(rig.window.captions[row].find(text), std::string::npos) << text;
        }
    }
}

TEST(UpdateFlowTest, DownloadShowsTheProgressTextWithTheAnimatedDots)
{
    UpdaterRig rig;
    // The second report is 37 of 100 bytes.
    rig.downloader.scripts[kProgramUrl].reports = {{0, 0}, {37, 100}};
    // This lets the test inspect the window in the middle of the download.
    rig.background.completionsBeforeHold = 1;  // the version text came; the download has not ended yet
    rig.Start();
    // Row 2 keeps the checking caption while row 3 is current. Step() counts from zero, so row 3
    // gives 2.
    EXPECT_EQ(rig.window.captions[2], kChecking);
    EXPECT_EQ(rig.window.icons[2], StepIcon::Check);
    EXPECT_EQ(rig.window.icons[3], StepIcon::Arrow);
    EXPECT_EQ(rig.window.HighlightedRows(), std::vector<int>{3});
    EXPECT_EQ(rig.flow->Step(), 2);
    // The dots are appended to the percentage from the latest report, which stays at 37% while no
    // new report arrives.
    rig.time.Advance(500ms);
    EXPECT_EQ(rig.window.captions[3], "正在下载(37%).");
    rig.time.Advance(500ms);
    EXPECT_EQ(rig.window.captions[3], "正在下载(37%)..");
}

TEST(UpdateFlowTest, WithoutAnAnnouncedLengthTheTextStaysAtZeroPercent)
{
    UpdaterRig rig;
    // Every report announces a total of 0. DownloadProgressText then yields nothing, and the
    // caption keeps its 0% text.
    rig.downloader.scripts[kProgramUrl].reports = {{0, 0}, {5000, 0}, {90000, 0}};
    rig.background.completionsBeforeHold = 1;
    rig.Start();
    // Three ticks of 500 ms give three dots.
    rig.time.Advance(1500ms);
    EXPECT_EQ(rig.window.captions[3], "正在下载(0%)...");
}

// The program is fetched only once the signed manifest holds and names the published
// version, and used only when it is the very file the manifest describes.
TEST(UpdateFlowTest, AFailedOrUncheckedDownloadCrossesRowThreeAndTouchesNothing)
{
    struct Case {
        const char* what;
        std::function<void(UpdaterRig&)> spoil;
        bool programFetched;
        std::string folder = kTemp;
    };
    // Builds the text of a release manifest from a version, a length and a digest, for cases that
    // substitute their own manifest.
    const auto manifest = [](VersionRecord version, std::uint64_t length, std::string digest) {
        return FormatReleaseManifest({version, length, std::move(digest)});
    };
    // programFetched tells whether the run got past the manifest checks to the program download.
    // The last case passes an empty folder, which counts as having no private temporary folder.
    const Case cases[] = {
        {"manifest not delivered", [](UpdaterRig& rig) { rig.downloader.scripts[kManifestUrl].complete = false; },
         false},
        {"no manifest signature",
         [](UpdaterRig& rig) { rig.downloader.scripts[kManifestSignatureUrl].complete = false; }, false},
        {"manifest signature does not hold", [](UpdaterRig& rig) { rig.verifier.valid = false; }, false},
        {"an older signed release", [&](UpdaterRig& rig) {
             // A properly signed manifest naming 0.9.916, which is not newer than the installed
             // version.
             rig.verifier.manifest = manifest({0, 9, 916}, 8192, std::string(64, 'a'));
         }, false},
        {"a manifest that is not one", [](UpdaterRig& rig) { rig.verifier.manifest = "version=0.9.917\n"; }, false},
        {"program not delivered", [](UpdaterRig& rig) { rig.downloader.scripts[kProgramUrl].complete = false; },
         true},
        {"program of another length", [](UpdaterRig& rig) { rig.verifier.digest->length = 8191; }, true},
        {"program of another digest", [](UpdaterRig& rig) { rig.verifier.digest->sha256[7] = 'b'; }, true},
        {"program unreadable", [](UpdaterRig& rig) { rig.verifier.digest.reset(); }, true},
        {"no private temporary folder", [](UpdaterRig&) {}, false, ""},
    };
    for (const Case& c : cases) {
        UpdaterRig rig;
        c.spoil(rig);
        // The flow is rebuilt after spoil, with the case's folder and no identifier function, so
        // the folder case takes effect.
        rig.flow = std::make_unique<UpdateFlow>(
            UpdateFlowPorts{rig.fetcher, rig.catalogue, rig.settings, rig.background, rig.downloader, rig.verifier,
                            rig.processes, rig.installer, rig.time, rig.time, rig.launcher, rig.messageBox,
                            rig.window},
            UpdateFlowSetup{c.folder, DateTimeFormForLocale("zh_CN"), nullptr});
        rig.Start();
        rig.Advance(5s);
        EXPECT_EQ(rig.window.icons[3], StepIcon::Cross) << c.what;
        EXPECT_EQ(rig.window.captions[3], kDownloadFailed) << c.what;
        EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::DownloadFailed) << c.what;
        EXPECT_EQ(rig.Logged("download "s + kProgramUrl), c.programFetched) << c.what;
        EXPECT_FALSE(rig.Logged("prepare")) << c.what;
        EXPECT_FALSE(rig.Logged("kill")) << c.what;
        // The version is not recorded, no update time is written, and the process list stays at
        // three entries.
        EXPECT_EQ(rig.settings.ReadText(Setting::Version), "0.9.916") << c.what;
        EXPECT_EQ(rig.settings.ReadText(Setting::UpDateTime), "") << c.what;
        EXPECT_EQ(rig.processes.running.size(), 3u) << c.what;
        EXPECT_FALSE(rig.window.ended) << c.what;
    }
}

TEST(UpdateFlowTest, SuccessfulUpdateEndsTheProgramWaitsReplacesRecordsReportsAndRestarts)
{
    UpdaterRig rig;
    // The s suffix makes a std::string that keeps the embedded NUL; a plain literal would end at
    // the NUL. The flow has to clean the value back to /opt/lexora.
    rig.settings.Write(Setting::AppPath, "  /opt/lexora \0"s);  // a trailing NUL and blanks
    rig.Start();
    // Downloaded, checked and written beside the installed file; the program ended.
    EXPECT_EQ(rig.window.captions[3], kDownloaded);
    EXPECT_EQ(rig.window.icons[3], StepIcon::Check);
    EXPECT_EQ(rig.window.icons[4], StepIcon::Arrow);
    EXPECT_EQ(rig.window.HighlightedRows(), std::vector<int>{4});
    // The manifest and its signature are saved in the temporary folder and verified there.
    EXPECT_TRUE(rig.Logged("verify /tmp/lexoradict-1000/_lexoradict.manifest /tmp/lexoradict-1000/_lexoradict.manifest.sig"));
    EXPECT_LT(rig.Position("verify"), rig.Position("download "s + kProgramUrl)) << "the manifest is checked first";
    EXPECT_TRUE(rig.Logged("digest /tmp/lexoradict-1000/_lexoradict.ex_"));
    // The new file is prepared beside the installed one before the program is ended, and no commit
    // happens yet.
    EXPECT_TRUE(rig.Logged("prepare /tmp/lexoradict-1000/_lexoradict.ex_ -> /opt/lexora/lexoradict"));
    EXPECT_TRUE(rig.Logged("kill /opt/lexora/lexoradict"));
    EXPECT_FALSE(rig.Logged("commit"));

    // Each 500 ms tick adds one dot to row 4.
    rig.Advance(500ms);
    EXPECT_EQ(rig.window.captions[4], "正在更新本地程序.");
    // 500 + 1499 = 1999 ms after the kill, still no commit.
    rig.Advance(1499ms);
    EXPECT_FALSE(rig.Logged("commit")) << "the file is replaced 2 s after the program was ended";
    // The last 1 ms reaches exactly 2000 ms, and the commit happens.
    rig.Advance(1ms);
    ASSERT_TRUE(rig.Logged("commit"));

    EXPECT_EQ(rig.settings.ReadText(Setting::Version), "0.9.917");
    // The commit moment in the zh_CN form: the hour has no leading zero, while minutes and seconds
    // are padded.
    EXPECT_EQ(rig.settings.ReadText(Setting::UpDateTime), "2026/12/13 9:00:02");
    // The report is the last request of the run.
    EXPECT_EQ(rig.transport.requests.back(), kReportUrl);
    ASSERT_EQ(rig.messageBox.shown.size(), 1u);
    EXPECT_EQ(rig.messageBox.shown[0].text, "升级完成，当前为最新版本 v0.9.917");
    EXPECT_EQ(rig.messageBox.shown[0].title, "在线升级");
    EXPECT_EQ(rig.messageBox.shown[0].buttons, MessageButtons::Ok);
    // No icon here, unlike the packaged-update message.
    EXPECT_EQ(rig.messageBox.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(rig.launcher.launched, std::vector<std::string>{"/opt/lexora/lexoradict"});
    EXPECT_TRUE(rig.window.ended);
    EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::Installed);
    EXPECT_EQ(rig.flow->Step(), 4);

    std::size_t last = 0;
    // Each event must come strictly after the one before it in the shared log.
    for (const char* event : {"kill", "commit", "GET http://dict.test/cs/sendinfo", "message", "launch", "end"}) {
        EXPECT_GT(rig.Position(event), last) << event;
        last = rig.Position(event);
    }
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(rig.window.icons[row], StepIcon::Check) << row;
    }
    EXPECT_EQ(rig.window.captions[1], "连接服务器");
    EXPECT_EQ(rig.window.captions[2], kChecking);
    EXPECT_EQ(rig.window.captions[3], kDownloaded);
    EXPECT_EQ(rig.window.captions[4], kInstalled);
    // Row 5 is only marked, never captioned.
    EXPECT_EQ(rig.window.captions[5], "") << "row 5 is never animated";
    EXPECT_EQ(rig.window.HighlightedRows(), std::vector<int>{5});
}

// Only the installed program's own file is ended: renamed copies and programs of a
// similar name elsewhere run on.
TEST(UpdateFlowTest, TheInstalledProgramIsEndedByItsFileAndNoProgramStillWaits)
{
    UpdaterRig rig;
    // Only the exact path under AppPath is ended. The scripted process list drops the ended entry,
    // and the other two keep running.
    rig.processes.running = {"/opt/lexora/old_lexoradict", "/home/user/backup_lexoradict", "/opt/lexora/lexoradict"};
    rig.Start();
    EXPECT_EQ(std::count_if(rig.log.begin(), rig.log.end(),
                            [](const std::string& e) { return e.starts_with("kill"); }),
              1);
    EXPECT_TRUE(rig.Logged("kill /opt/lexora/lexoradict"));
    EXPECT_EQ(rig.processes.running,
              (std::vector<std::string>{"/opt/lexora/old_lexoradict", "/home/user/backup_lexoradict"}));

    // With the installed program not running, the kill is still attempted and the 2 s wait before
    // the commit still applies.
    UpdaterRig idle;
    idle.processes.running = {"/tmp/lexoradict-1000/lexoradictupdate"};
    idle.Start();
    EXPECT_TRUE(idle.Logged("kill /opt/lexora/lexoradict"));
    idle.Advance(1999ms);
    EXPECT_FALSE(idle.Logged("commit"));
    idle.Advance(1ms);
    EXPECT_TRUE(idle.Logged("commit"));
    EXPECT_TRUE(idle.window.ended);
}

TEST(UpdateFlowTest, AFolderThatCannotTakeTheFileOrNoRecordedFolderEndsNothing)
{
    struct Case {
        const char* what;
        std::optional<std::string> appPath;
        bool prepares;
        const char* caption;
    };
    // A failed prepare shows kInstallFailed. A blank AppPath (blank, NUL, blank) and a missing one
    // both show kNoInstallation, even though the installer would have prepared the file.
    const Case cases[] = {
        {"unwritable folder", "/opt/lexora", false, kInstallFailed},
        {"empty AppPath", " \0 "s, true, kNoInstallation},
        {"missing AppPath", std::nullopt, true, kNoInstallation},
    };
    for (const Case& c : cases) {
        UpdaterRig rig;
        if (c.appPath) {
            rig.settings.Write(Setting::AppPath, *c.appPath);
        } else {
            rig.settings.Delete(Setting::AppPath);
        }
        rig.installer.prepares = c.prepares;
        rig.Start();
        rig.Advance(5s);
        EXPECT_EQ(rig.window.icons[4], StepIcon::Cross) << c.what;
        EXPECT_EQ(rig.window.captions[4], c.caption) << c.what;
        EXPECT_EQ(rig.flow->Outcome(), UpdateOutcome::InstallFailed) << c.what;
        // All three cases stop before the program is ended.
        EXPECT_FALSE(rig.Logged("kill")) << c.what;
        EXPECT_FALSE(rig.Logged("commit")) << c.what;
        EXPECT_EQ(rig.settings.ReadText(Setting::Version), "0.9.916") << c.what;
        EXPECT_TRUE(rig.launcher.launched.empty()) << c.what;
        EXPECT_FALSE(rig.window.ended) << c.what;
    }
}

TEST(UpdateFlowTest, AReplacementThatFailsRecordsNothingAndReportsNothing)
{
    UpdaterRig rig;
    // The replacement fails after the program was already ended.
    rig.installer.commits = false;
    rig.Start();
    // 2 s after the kill, the commit is attempted.
    rig.Advance(2s);
    EXPECT_TRUE(rig.Logged("commit"));
    EXPECT_EQ(rig.window.icons[4], StepIcon::Cross);
    EXPECT_EQ(rig.window.captions[4], kInstallFailed);
    EXPECT_EQ(rig.settings.ReadText(Setting::Version), "0.9.916");
    EXPECT_EQ(rig.settings.ReadText(Setting::UpDateTime), "");
    // The version, update time and report are only written after a successful commit.
    EXPECT_FALSE(rig.Logged("GET http://dict.test/cs/sendinfo"));
    EXPECT_TRUE(rig.launcher.launched.empty());
    rig.Advance(2s);
    // The failure caption gets no dots afterwards.
    EXPECT_EQ(rig.window.captions[4], kInstallFailed) << "the animation stopped";
}

TEST(UpdateFlowTest, ANewProgramThatDoesNotStartLeavesTheWindowOpen)
{
    UpdaterRig rig;
    // The new program's launch is attempted once and fails.
    rig.launcher.starts = false;
    rig.Start();
    rig.Advance(2s);
    EXPECT_EQ(rig.launcher.launched.size(), 1u);
    EXPECT_EQ(rig.window.icons[5], StepIcon::Cross);
    EXPECT_FALSE(rig.window.ended);
}

// Once the main program has been ended, the run must finish: the window refuses
// to close until the new program runs or the run has failed with the old file back.
TEST(UpdateFlowTest, FromTheEndOfTheProgramTheWindowCannotBeClosedUntilTheRunIsOver)
{
    UpdaterRig installed;
    installed.Start();
    // The window is made not closable before the program is ended.
    EXPECT_LT(installed.Position("not closable"), installed.Position("kill"));
    EXPECT_FALSE(installed.window.closable);
    installed.Advance(2s);
    EXPECT_TRUE(installed.window.ended);
    // Logged matches by prefix, so "not closable" entries never match "closable"; any match would
    // mean closing was allowed again.
    EXPECT_FALSE(installed.Logged("closable")) << "never allowed again before the end";

    struct Case {
        const char* what;
        std::function<void(UpdaterRig&)> spoil;
        bool programEnded;
    };
    const Case failures[] = {
        {"replacement fails", [](UpdaterRig& rig) { rig.installer.commits = false; }, true},
        {"new program does not start", [](UpdaterRig& rig) { rig.launcher.starts = false; }, true},
        {"folder cannot take the file", [](UpdaterRig& rig) { rig.installer.prepares = false; }, false},
    };
    for (const Case& c : failures) {
        UpdaterRig rig;
        c.spoil(rig);
        rig.Start();
        rig.Advance(5s);
        // The window becomes not closable only in the cases that reached the kill.
        EXPECT_EQ(rig.Logged("not closable"), c.programEnded) << c.what;
        EXPECT_TRUE(rig.window.closable) << c.what << ": the window shows the failure and closes again";
        EXPECT_FALSE(rig.window.ended) << c.what;
    }
}

TEST(UpdateFlowTest, ClosingTheWindowDuringTheDownloadAbortsItAndNothingFollows)
{
    UpdaterRig rig;
    rig.flow->RunUpdate();
    // Destroying the flow while its request is pending. The drain then delivers completions that
    // must not reach the destroyed flow.
    rig.flow.reset();  // the user closed the window while the version request ran
    rig.background.Drain();
    rig.Advance(5s);
    // Either a started download was aborted, or no download started at all.
    EXPECT_TRUE(rig.downloader.aborted || !rig.Logged("download"));
    EXPECT_FALSE(rig.Logged("prepare"));
    // Row 2 was never marked.
    EXPECT_TRUE(rig.window.icons[2] == StepIcon::None);
}

}  // namespace
}  // namespace lexora::testing
