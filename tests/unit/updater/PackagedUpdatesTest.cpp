// A program the package manager installed: the version check's one message.

#include "SimulatedTime.h"
#include "UpdaterTestDoubles.h"
#include "service/PackagedUpdates.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

// Answers the version file whatever random suffix the request carries.
class VersionFileServer final : public HttpTransport {
public:
    // Records each requested URL so the test can count fetches, and answers by prefix so any
    // suffix added after the file name still gets the published text; every other URL gets no
    // answer.
    std::optional<std::string> Get(const std::string& url, std::size_t) override
    {
        requests.push_back(url);
        return url.starts_with("http://dict.test//cs/ver.txt") ? published : std::nullopt;
    }
    std::optional<std::string> published;
    std::vector<std::string> requests;
};

TEST(PackagedUpdatesTest, OneFetchOneMessageAndOnlyANewVersionIsToldAtStart)
{
    const std::string announcement =
        "系统检测到最新版本为 0.9.917\r\n"
        "本机的Lexora桌面版由系统的软件包管理器安装，请用软件包管理器升级（例如：sudo apt update && sudo apt upgrade）。";
    struct Case {
        const char* what;
        std::optional<std::string> published;
        std::string fromMenu;   // the message the tray item shows
        bool toldAtStart;       // the start-up check shows the same, or nothing
    };
    // Only a strictly newer published version is told at start; equal, older, missing, empty,
    // markup and error-page answers differ only in the menu message, and any text that is no
    // version reads the same as no answer.
    const Case cases[] = {
        {"a new version", "0.9.917", announcement, true},
        {"this version", "0.9.916", "您使用的已是最新版本。", false},
        {"no answer", std::nullopt, "暂时无法取得最新版本的信息，请稍后再试。", false},
        {"an empty version file", "", "暂时无法取得最新版本的信息，请稍后再试。", false},
        {"an older version", "0.9.915", "您使用的已是最新版本。", false},
        {"markup", "<img src=\"file:///dev/zero\">9.9.9", "暂时无法取得最新版本的信息，请稍后再试。", false},
        {"an error page", "<html>404</html>", "暂时无法取得最新版本的信息，请稍后再试。", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        SimulatedTime time;
        VersionFileServer server;
        server.published = c.published;
        AsciiCodec codec;
        ScriptedMessageBox messageBox{log};
        // Built with the main program's fetch options, unlike the updater's fetcher in
        // UpdateFlowTest.
        TextFetcher fetcher{server, codec, time, messageBox, TextFetchOptions::MainProgram()};
        const ServiceCatalogue catalogue{"http://dict.test/"};

        // The installed version here is 0.9.916, so only the "0.9.917" case counts as newer.
        const PackagedUpdateCheck check = CheckPackagedUpdate(fetcher, catalogue, "0.9.916");
        // One check must cost exactly one request, whatever the answer.
        EXPECT_EQ(server.requests.size(), 1u);
        // Both calls reuse the same check result, so telling it from the menu and again at start
        // never fetches a second time.
        TellPackagedUpdate(messageBox, check, /*askedFromMenu=*/true);
        TellPackagedUpdate(messageBox, check, /*askedFromMenu=*/false);

        // Two messages when the start-up call shows one, otherwise only the menu's. ASSERT returns
        // from the whole test on a mismatch, which also ends the remaining cases.
        ASSERT_EQ(messageBox.shown.size(), c.toldAtStart ? 2u : 1u);
        for (const auto& shown : messageBox.shown) {
            EXPECT_EQ(shown.text, c.fromMenu);
            EXPECT_EQ(shown.title, "Lexora桌面版");
            EXPECT_EQ(shown.buttons, MessageButtons::Ok);
            EXPECT_EQ(shown.icon, MessageIcon::Information);
        }
    }
}

}  // namespace
}  // namespace lexora::testing
