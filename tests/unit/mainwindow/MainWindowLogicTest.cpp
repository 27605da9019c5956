/*
 * Checks MainWindowLogic's start-up: the service report, the advert fetch on the worker, the tray
 * icon and balloon, the start geometry and size limits, and the on-top state. It also checks link
 * clicks, the offline start, and the address checks and escaping in WebAddress. WindowRig builds
 * the logic from fakes. ScriptedTransport answers by address prefix, and ManualTaskRunner holds
 * background work until RunAll, so each test decides when the worker's results arrive.
 */
#include "MainWindowTestDoubles.h"
#include "base/MessageBox.h"
#include "mainwindow/WebAddress.h"
#include "service/TextFetcher.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using std::chrono::milliseconds;

// Answers Ok without showing anything, so a failed fetch never waits for a user.
class NoMessageBox final : public MessageBoxPort {
public:
    MessageAnswer Show(const std::string&, const std::string&, MessageButtons, MessageIcon) override
    {
        return MessageAnswer::Ok;
    }
};

// A main window's logic over the word rig, with a service that answers what the
// test scripts.
struct WindowRig {
    // Members are built in declaration order, and logic is declared last. MakeLogic can therefore
    // hand it references to every other member, all of which are already constructed.
    explicit WindowRig(bool online, int autoPlay = 0, std::vector<std::string> savedWords = {})
        : words(autoPlay, savedWords), logic(MakeLogic(online))
    {
    }

    MainWindowLogic MakeLogic(bool online)
    {
        // The version string reappears as the v= parameter of the start report, and the identity
        // function's result goes into hs=.
        return MainWindowLogic({window, frame, window, window, tray, words.balloon, advertLabel, words.web, webad,
                                runner},
                               {fetcher, words.catalogue, [] { return std::string(kIdentity); }, "0.9.916"},
                               words.settings, words.words, words.time, online, {"订阅", "http://sub.test/"});
    }

    void ServiceAnswers(std::string body, std::string adverts = "a|http://ad.test/0\r\nb|http://ad.test/1")
    {
        // Get returns the first prefix that matches, and kBaseUrl is itself a prefix of the advert
        // address. The advert entry therefore has to come first, or the advert fetch would receive
        // the page body.
        transport.answers = {{std::string(kBaseUrl) + "cs/adtxt.txt", adverts},
                             {std::string(kBaseUrl), body}};
    }
    // With no answers, every Get returns nullopt, as a failed request would.
    void ServiceGone() { transport.answers.clear(); }

    WordsRig words;
    ScriptedTransport transport;
    NoMessageBox messageBox;
    TextFetcher fetcher{transport, words.codec, words.time, messageBox};
    ManualTaskRunner runner{&words.time};
    FakeWindow window;
    FakeFrame frame;
    FakeTray tray;
    FakeAdvertLabel advertLabel;
    FakeBrowser webad;
    MainWindowLogic logic;
};

TEST(MainWindowLoad, OnlineStartReportsThenFetchesAdvertsInTheBackground)
{
    WindowRig rig(true);
    rig.ServiceAnswers("<html>");
    rig.logic.Load();

    EXPECT_EQ(rig.words.web.addresses, (std::vector<std::string>{"http://dict.test/cs/main.asp"}));
    EXPECT_EQ(rig.webad.addresses, (std::vector<std::string>{"http://dict.test/cs/ad.asp"}));
    EXPECT_EQ(rig.frame.subtitle, "订阅");
    EXPECT_EQ(rig.tray.calls, (std::vector<FakeTray::Call>{{"add", TrayImage::Main, "Lexora桌面版"}}));
    ASSERT_EQ(rig.words.balloon.balloons.size(), 1u);
    EXPECT_EQ(rig.words.balloon.balloons[0].text, "Lexora桌面版已启动，在任何情况下点击图标呼出主窗口！");
    EXPECT_EQ(rig.words.balloon.balloons[0].title, "友情提示");
    EXPECT_EQ(rig.words.balloon.balloons[0].icon, BalloonIcon::Information);

    // Nothing has been fetched on this thread; the label keeps its caption until the worker answers.
    EXPECT_TRUE(rig.transport.requested.empty());
    EXPECT_EQ(rig.advertLabel.caption, kBuiltInAdvertCaption);
    rig.runner.RunAll();
    // The transport records each address cut at "?&", so these are the start report and the advert
    // fetch in the order they ran.
    EXPECT_EQ(rig.transport.requested,
              (std::vector<std::string>{"http://dict.test/cs/sendinfo.asp?a=start&hs=HASH1234&v=0.9.916",
                                        "http://dict.test/cs/adtxt.txt"}));
    EXPECT_EQ(rig.advertLabel.caption, "a");
    EXPECT_EQ(rig.advertLabel.link, "http://ad.test/0");
}

TEST(MainWindowLoad, GeometryAndSizeLockOnA1024By768Screen)
{
    struct Case {
        std::optional<int> savedHeight;
        StartGeometry expected;
    };
    // The frame reports 15360 by 11520 twips. With no saved height the window is 7620 by 4860,
    // centred at ((15360-7620)/2, (11520-4860)/2) = (3870, 3330). A saved height of 6000 gives top
    // (11520-6000)/2 = 2760, and 4861 gives 3329.5. The width stays 7620 in every case.
    const Case cases[] = {
        {std::nullopt, {3870, 3330, 7620, 4860}},
        {6000, {3870, 2760, 7620, 6000}},
        {4861, {3870, 3329.5, 7620, 4861}},  // the centre keeps its half
    };
    for (const Case& c : cases) {
        WindowRig rig(true);
        if (c.savedHeight) {
            rig.words.settings.Write(Setting::Height, *c.savedHeight);
        }
        rig.logic.Load();
        EXPECT_EQ(rig.frame.geometry.left, c.expected.left);
        EXPECT_EQ(rig.frame.geometry.top, c.expected.top);
        EXPECT_EQ(rig.frame.geometry.width, c.expected.width);
        EXPECT_EQ(rig.frame.geometry.height, c.expected.height);
        EXPECT_EQ(rig.frame.limits, (SizeLimits{340, 320, 1024, 768}));
    }
}

TEST(MainWindowLoad, OnTopSettingChoosesTheButtonAndTheStacking)
{
    // 2 is treated as on like 1, so any non-zero setting makes the window topmost.
    for (const int onTop : {0, 1, 2}) {
        WindowRig rig(true);
        rig.words.settings.Write(Setting::OnTop, onTop);
        rig.logic.Load();
        const bool topmost = onTop != 0;
        EXPECT_EQ(rig.window.visibleButtons[1], !topmost) << onTop;
        EXPECT_EQ(rig.window.visibleButtons[6], topmost) << onTop;
        EXPECT_EQ(rig.window.calls, (std::vector<std::string>{topmost ? "topmost" : "not topmost"}));
        EXPECT_EQ(rig.logic.Buttons().IsOnTopShown(), topmost);
    }
}

TEST(MainWindowLoad, OfflineStartShowsTheOfflineIconAndLeavesAdvertsOff)
{
    // Offline start, with auto play 1 and one saved word.
    WindowRig rig(false, 1, {"apple"});
    rig.ServiceGone();
    rig.logic.Load();
    rig.runner.RunAll();
    EXPECT_EQ(rig.tray.calls, (std::vector<FakeTray::Call>{{"add", TrayImage::Offline, "Lexora桌面版"}}));
    EXPECT_EQ(rig.words.balloon.balloons.at(0).text, "Lexora桌面版已启动，网络尚未联通，程序暂时无法使用！");
    EXPECT_FALSE(rig.logic.Adverts().IsRunning());
    EXPECT_EQ(rig.advertLabel.caption, kBuiltInAdvertCaption);
    // The word buttons and the idle monitor follow the loaded history as usual.
    EXPECT_TRUE(rig.words.Enabled(WordButton::Previous));
    EXPECT_FALSE(rig.words.Enabled(WordButton::Next));
    EXPECT_EQ(rig.words.words.Replay().State(), ReplayState::Watching);

    // A service that comes back later does not bring the adverts.
    rig.ServiceAnswers("<html>");
    // 3000 ms gives the online monitor one tick, and RunAll delivers its probe.
    rig.words.Advance(milliseconds(3000));
    rig.runner.RunAll();
    EXPECT_TRUE(rig.logic.IsOnline());
    EXPECT_FALSE(rig.logic.Adverts().IsRunning());
}

TEST(MainWindowLinks, LabelsOpenTheirLinksAndTheEmptyLinkOpensNothing)
{
    WindowRig rig(true);
    // An empty advert reply leaves no link, so clicking the advert label opens nothing. The
    // subtitle opens the link given at construction, and the home-page button opens the base
    // address.
    rig.ServiceAnswers("<html>", "");
    rig.logic.Load();
    rig.runner.RunAll();
    rig.logic.AdvertLabelClick();
    EXPECT_TRUE(rig.window.opened.empty());
    rig.logic.SubtitleLabelClick();
    rig.logic.Buttons().Click(BarButton::HomePage);
    EXPECT_EQ(rig.window.opened, (std::vector<std::string>{"http://sub.test/", "http://dict.test/"}));
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHostLeaveTheProgram)
{
    struct Case {
        std::string_view address;
        bool openable;
    };
    // The scheme may be in any case, and a host is required. Control characters, spaces,
    // scheme-relative addresses and every scheme other than http and https are refused.
    const Case cases[] = {
        {"http://dict.test/", true},
        {"HTTPS://dict.test/x?a=1&b=%20", true},
        {"http://127.0.0.1:8390", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"lexora://x", false},
        {"mailto:a@b.test", false},
        {"", false},
        {"http://", false},
        {"http:///etc/passwd", false},
        {"http://a.test/\nb", false},
        {"http://a b.test/", false},
        {"//dict.test/", false},
        {"ftp://dict.test/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableWebAddress(c.address), c.openable) << c.address;
    }
}

}  // namespace
}  // namespace lexora::testing

namespace lexora::testing {
namespace {

TEST(WebAddress, NavigationAddressesAreWellFormedWhateverWasTyped)
{
    struct Case {
        std::string_view built;
        std::string_view escaped;
    };
    // Characters that structure the address (?, &, =, /, :) are kept. A space becomes %20 and #
    // becomes %23. A valid %XX is kept, and a % without two hex digits becomes %25. Control bytes
    // and DEL use upper-case hex, each UTF-8 byte of a non-ASCII word is encoded, and <, >, ", {,
    // | and } are encoded.
    const Case cases[] = {
        {"http://d.test/cs/search.asp?w=apple&hs=H&v=1", "http://d.test/cs/search.asp?w=apple&hs=H&v=1"},
        {"http://d.test/s?w=a&b&hs=H", "http://d.test/s?w=a&b&hs=H"},
        {"http://d.test/s?w=ice cream#x", "http://d.test/s?w=ice%20cream%23x"},
        {"http://d.test/s?w=100%&v=1", "http://d.test/s?w=100%25&v=1"},
        {"http://d.test/s?w=%41%zz%4", "http://d.test/s?w=%41%25zz%254"},
        {"http://d.test/s?w=\x01\x7f\t", "http://d.test/s?w=%01%7F%09"},
        {"http://d.test/s?w=苹果", "http://d.test/s?w=%E8%8B%B9%E6%9E%9C"},
        {"http://d.test/s?w=<b>\"{|}", "http://d.test/s?w=%3Cb%3E%22%7B%7C%7D"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeForNavigation(c.built), c.escaped) << c.built;
    }
    // 10000 plain letters pass unchanged and '#' grows to 3 characters, giving 10003. Long input
    // is not truncated.
    EXPECT_EQ(EscapeForNavigation(std::string(10000, 'a') + "#").size(), 10003u);
}

}  // namespace
}  // namespace lexora::testing
