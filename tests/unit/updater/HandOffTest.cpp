// The main program's side: writing out the carried updater, the start-up offer
// and the tray menu's check.

#include "SimulatedTime.h"
#include "UpdaterTestDoubles.h"
#include "service/UpdaterHandOff.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using namespace std::string_literals;

// The base ends with a slash, so joining it with a path that starts with one gives the URL two
// slashes, which is what the scripted keys below expect.
constexpr const char* kBase = "http://dict.test/";
// This is the prompt text OfferUpgrade must show, CR LF line break included, and it names the
// version passed in.
constexpr const char* kOfferPrompt = "系统检测到最新版本为 0.9.917\r\n建议您立即升级最新版本！";

// Each failure the extractor must handle is one switch: no private folder, the target in use, or a
// write that fails.
class FakeUpdaterFiles final : public UpdaterFileStore {
public:
    std::optional<std::string> PrivateTemporaryFolder() override { return folder; }
    bool IsInUse(const std::string&) override { return inUse; }
    bool WriteExecutable(const std::string& path, std::string_view bytes) override
    {
        if (!writable) return false;
        written[path] = std::string(bytes);
        return true;
    }
    std::optional<std::string> folder = "/tmp/lexoradict-1000";
    bool inUse = false;
    bool writable = true;
    std::map<std::string, std::string> written;
};

TEST(ExtractUpdaterTest, WritesTheCarriedBytesIntoThePrivateFolderOrGivesEmptyText)
{
    // The hex escape is split from "ELF" because E and F are hex digits that would be swallowed
    // into it. The length argument keeps the embedded zero byte, so the test checks that the bytes
    // are written whole.
    const std::string bytes("\x7f" "ELF\0\x01\xff", 7);
    FakeUpdaterFiles files;
    EXPECT_EQ(ExtractUpdater(bytes, files), "/tmp/lexoradict-1000/lexoradictupdate");
    EXPECT_EQ(files.written["/tmp/lexoradict-1000/lexoradictupdate"], bytes);

    struct Case {
        const char* what;
        std::optional<std::string> folder;
        bool inUse, writable;
    };
    const Case failures[] = {{"no private folder", std::nullopt, false, true},
                             {"an earlier updater still runs", "/tmp/x", true, true},
                             {"not writable", "/tmp/x", false, false}};
    for (const Case& c : failures) {
        FakeUpdaterFiles failing;
        failing.folder = c.folder;
        failing.inUse = c.inUse;
        failing.writable = c.writable;
        // Any failure gives an empty path and writes nothing.
        EXPECT_EQ(ExtractUpdater(bytes, failing), "") << c.what;
        EXPECT_TRUE(failing.written.empty()) << c.what;
    }
}

// Members are built in declaration order: log comes before the doubles that append to it, and
// fetcher comes after transport, codec, time and messageBox.
struct HandOffRig {
    EventLog log;
    SimulatedTime time;
    ScriptedTransport transport{log};
    AsciiCodec codec;
    ScriptedMessageBox messageBox{log};
    TextFetcher fetcher{transport, codec, time, messageBox, TextFetchOptions::MainProgram()};
    ServiceCatalogue catalogue{kBase};
    RecordingLauncher launcher{log};
    std::string extracted = "/tmp/lexoradict-1000/lexoradictupdate";
    int extractions = 0;
    int exits = 0;

    // The lambdas capture this, so the ports must not outlive the rig. The extract lambda counts,
    // logs and returns extracted, which tests clear to make extraction fail.
    UpdaterHandOffPorts Ports()
    {
        return {fetcher, catalogue, messageBox, launcher,
                [this] {
                    ++extractions;
                    log.push_back("extract");
                    return extracted;
                },
                [this] {
                    ++exits;
                    log.push_back("exit");
                }};
    }
};

// The start-up check asks twice for "/cs/ver.txt" (two slashes) with the random suffix.
TEST(UpgradeOfferTest, TheAnnouncedTextIsTheSecondFetchWhenANewerVersionIsPublished)
{
    struct Case {
        std::deque<std::optional<std::string>> answers;
        std::optional<std::string> announced;
        std::size_t requests;
    };
    // Versions compare part by part as numbers, so 0.9.99 is older than 0.9.916 and 0.9.1000 is
    // newer. A first answer that is not a newer version ends the check after one request.
    // Otherwise the second answer must itself be a newer version, and it is what gets announced.
    // Text holding anything besides the version, even a trailing CR LF, is refused, and so is an
    // overlong answer.
    const Case cases[] = {
        {{"0.9.917", "0.9.917"}, "0.9.917", 2},
        {{"0.9.915"}, std::nullopt, 1},                // only a newer version is offered
        {{"0.9.99", "0.9.99"}, std::nullopt, 1},       // by number, not by text
        {{"0.9.1000", "0.9.1000"}, "0.9.1000", 2},
        {{"0.9.917", "0.9.915"}, std::nullopt, 2},     // the second fetch must be newer too
        {{"0.9.917", "0.9.918"}, "0.9.918", 2},        // what the second fetch gave
        {{"0.9.916"}, std::nullopt, 1},
        {{std::nullopt}, std::nullopt, 1},
        {{""}, std::nullopt, 1},
        // A text that is no version is never offered, whichever fetch gives it.
        {{"0.9.916\r\n"}, std::nullopt, 1},
        {{"<html>404</html>"}, std::nullopt, 1},
        {{"<img src=\"file:///dev/zero\">9.9.9"}, std::nullopt, 1},
        {{"<a href=\"file:///etc/passwd\">0.9.917</a>"}, std::nullopt, 1},
        {{"0.9.917", std::nullopt}, std::nullopt, 2},
        {{"0.9.917", "<b>0.9.917</b>"}, std::nullopt, 2},
        {{"0.9.917", std::string(70000, '9')}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        HandOffRig rig;
        // Any suffix: the scripted transport answers by the URL without it.
        class SuffixBlind final : public HttpTransport {
        public:
            explicit SuffixBlind(ScriptedTransport& inner) : inner_(inner) {}
            // Records the full URL, then cuts it at "?&" so the scripted transport can answer by
            // the URL without the suffix.
            std::optional<std::string> Get(const std::string& url, std::size_t) override
            {
                seen.push_back(url);
                return inner_.Get(url.substr(0, url.find("?&")), 0);
            }
            std::vector<std::string> seen;

        private:
            ScriptedTransport& inner_;
        } transport(rig.transport);
        rig.transport.answers["http://dict.test//cs/ver.txt"] = c.answers;
        TextFetcher fetcher(transport, rig.codec, rig.time, rig.messageBox, TextFetchOptions::MainProgram());
        EXPECT_EQ(FetchUpgradeAnnouncement(fetcher, rig.catalogue, "0.9.916"), c.announced);
        // The request count shows whether a second fetch happened, and each URL must carry the
        // suffix after the base.
        ASSERT_EQ(transport.seen.size(), c.requests);
        for (const std::string& url : transport.seen) {
            EXPECT_TRUE(url.starts_with("http://dict.test//cs/ver.txt?&")) << url;
        }
    }
}

TEST(UpgradeOfferTest, YesWritesOutAndStartsTheUpdaterThenEndsTheProgram)
{
    HandOffRig rig;
    // With the message box left at its default answer, the log shows the prompt, then the
    // extraction, the launch of the extracted path and the exit, in that order.
    OfferUpgrade(rig.Ports(), "0.9.917");
    ASSERT_EQ(rig.messageBox.shown.size(), 1u);
    EXPECT_EQ(rig.messageBox.shown[0].text, kOfferPrompt);
    EXPECT_EQ(rig.messageBox.shown[0].title, "Lexora桌面版");
    EXPECT_EQ(rig.messageBox.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(rig.messageBox.shown[0].icon, MessageIcon::Information);
    EXPECT_EQ(rig.log, (EventLog{"message "s + kOfferPrompt, "extract",
                                 "launch /tmp/lexoradict-1000/lexoradictupdate", "exit"}));
}

TEST(UpgradeOfferTest, NoLeavesEverythingAsItIs)
{
    HandOffRig rig;
    rig.messageBox.answer = MessageAnswer::No;
    OfferUpgrade(rig.Ports(), "0.9.917");
    EXPECT_EQ(rig.extractions, 0);
    EXPECT_TRUE(rig.launcher.launched.empty());
    EXPECT_EQ(rig.exits, 0);
}

TEST(UpgradeOfferTest, AnUpdaterThatCannotBeWrittenOrStartedShowsTheFailureAndTheProgramRunsOn)
{
    for (const bool written : {false, true}) {
        HandOffRig rig;
        // An empty extracted path skips the launch entirely, while a failing launch is still
        // recorded once. Either way the failure box follows the prompt and the program does not
        // exit.
        if (!written) rig.extracted.clear();
        rig.launcher.starts = false;
        OfferUpgrade(rig.Ports(), "0.9.917");
        ASSERT_EQ(rig.messageBox.shown.size(), 2u);
        EXPECT_EQ(rig.messageBox.shown[1].text, "升级失败！请与我们联系");
        EXPECT_EQ(rig.messageBox.shown[1].title, "Lexora桌面版");
        EXPECT_EQ(rig.messageBox.shown[1].buttons, MessageButtons::Ok);
        EXPECT_EQ(rig.messageBox.shown[1].icon, MessageIcon::Error);
        EXPECT_EQ(rig.launcher.launched.size(), written ? 1u : 0u);
        EXPECT_EQ(rig.exits, 0);
    }
}

TEST(MenuUpdateCheckTest, StartsTheUpdaterWithoutAnyCheckAndKeepsRunning)
{
    HandOffRig rig;
    CheckForUpdatesFromMenu(rig.Ports());
    // No request is made: the menu path extracts and launches straight away, with no prompt, and
    // keeps the program running.
    EXPECT_TRUE(rig.transport.requests.empty());
    EXPECT_EQ(rig.launcher.launched, std::vector<std::string>{"/tmp/lexoradict-1000/lexoradictupdate"});
    EXPECT_TRUE(rig.messageBox.shown.empty());
    EXPECT_EQ(rig.exits, 0);

    HandOffRig failing;
    // The menu path shows a message only on failure, and it is the same failure text the offer
    // uses.
    failing.extracted.clear();
    CheckForUpdatesFromMenu(failing.Ports());
    ASSERT_EQ(failing.messageBox.shown.size(), 1u);
    EXPECT_EQ(failing.messageBox.shown[0].text, "升级失败！请与我们联系");
    EXPECT_TRUE(failing.launcher.launched.empty());
}

}  // namespace
}  // namespace lexora::testing
