// The main view with pages the service would never send: frames, and a page that
// tries to open windows, local files and other programs and keeps its renderer busy.

#include "GuiTestSupport.h"
#include "mainwindow/HiddenViewRest.h"
#include "mainwindow/WebBrowserView.h"

#include <httplib.h>

#include <QTest>
#include <QWebEngineProfile>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace lexora::gui {
namespace {

// Pages on a loopback port of their own.
class PageServer {
public:
    explicit PageServer(std::map<std::string, std::string> pages) : pages_(std::move(pages))
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const auto found = pages_.find(request.path);
            if (found == pages_.end()) {
                response.status = 404;
                return;
            }
            std::string page = found->second;
            for (std::size_t at = page.find("@BASE@"); at != std::string::npos; at = page.find("@BASE@")) {
                page.replace(at, 6, Base());
            }
            response.set_content(page, "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    std::map<std::string, std::string> pages_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

ServiceProcess& Service()
{
    static ServiceProcess service;
    return service;
}

TEST(BrowserViewGui, EveryDocumentCompletesOnceFramesBeforeTheirPage)
{
    PageServer pages(std::map<std::string, std::string>{{"/framed", "<html><body><iframe src=\"/inner\"></iframe><p class=\"a b\" id=x>outer</p></body></html>"},
                      {"/inner", "<html><body><div class=content>inner</div></body></html>"}});
    ProgramRig rig(Service());
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));

    std::vector<std::pair<std::string, std::optional<std::string>>> completed;
    rig.window().Web().Page().SetDocumentCompleteHandler(
        [&](const std::string& address, const std::optional<std::string>& body) { completed.emplace_back(address, body); });
    rig.window().Web().Navigate(pages.Base() + "/framed");
    ASSERT_TRUE(WaitFor([&] { return completed.size() >= 2; }));
    QTest::qWait(300);
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_EQ(completed[0].first, pages.Base() + "/inner");
    EXPECT_EQ(completed[0].second, "<div class=content>inner</div>");
    EXPECT_EQ(completed[1].first, pages.Base() + "/framed");
    // Simple attribute values unquoted, others quoted, as the result markers expect.
    EXPECT_EQ(completed[1].second, "<iframe src=\"/inner\"></iframe><p class=\"a b\" id=x>outer</p>");
}

TEST(BrowserViewGui, HostilePageOpensOnlyWebAddressesAndCannotFreezeTheWindow)
{
    PageServer pages(std::map<std::string, std::string>{{"/hostile", R"(<html><body>
        <a id=file href="file:///etc/passwd">file</a>
        <a id=custom href="lexora-evil://run">custom</a>
        <a id=web href="@BASE@/elsewhere" target=_blank>web</a>
        <script>
          for (let i = 0; i < 200; i++) window.open('@BASE@/popup' + i);
          window.open('file:///etc/passwd');
          alert('stop'); confirm('stop?'); prompt('stop!');
          document.getElementById('file').click();
          document.getElementById('custom').click();
          setTimeout(() => { for (;;) {} }, 200);
        </script></body></html>)"}});
    ProgramRig rig(Service());
    MainWindow& window = rig.window();
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));

    int heartbeats = 0;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++heartbeats; });
    heartbeat.start(10);
    bool loaded = false;
    QObject::connect(&window.Web(), &QWebEngineView::loadFinished, [&] { loaded = true; });
    window.Web().Navigate(pages.Base() + "/hostile");
    ASSERT_TRUE(WaitFor([&] { return loaded; }));
    QTest::qWait(1000);  // the page's timers and clicks run

    // The page's renderer now spins for ever; the window goes on handling events.
    const int before = heartbeats;
    EXPECT_TRUE(WaitFor([&] { return heartbeats > before + 10; }));
    window.SearchText().setText(QStringLiteral("still typing"));
    EXPECT_EQ(window.SearchText().text(), QStringLiteral("still typing"));
    EXPECT_TRUE(window.isVisible());

    // Scripted pop-ups are blocked; local files and other schemes never leave the page.
    for (const std::string& address : rig.opened) {
        EXPECT_TRUE(address.starts_with("http://") || address.starts_with("https://")) << address;
    }
    EXPECT_LE(rig.opened.size(), 1u);
    EXPECT_NE(window.Web().Address().find("/hostile"), std::string::npos);
}

TEST(BrowserViewGui, HiddenPageRestsAfterEachLoadUnlessKeptAwake)
{
    PageServer pages(std::map<std::string, std::string>{{"/one", "<html><body>one</body></html>"},
                                                        {"/two", "<html><body>two</body></html>"}});
    struct NoBrowser : WebAddressOpener {
        void Open(const std::string&) override {}
    } browser;
    QObject owner;
    QWidget window;
    window.resize(300, 200);
    WebBrowserView view(SharedBrowserProfile(&owner), browser, &window);
    view.resize(300, 200);
    bool keepAwake = false;
    new HiddenViewRest(&window, &view.Page(), [&] { return keepAwake; });
    int loads = 0;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&] { ++loads; });
    const auto state = [&] { return view.Page().lifecycleState(); };
    using State = QWebEnginePage::LifecycleState;

    window.show();
    view.Navigate(pages.Base() + "/one");
    ASSERT_TRUE(WaitFor([&] { return loads == 1; }));
    window.hide();
    EXPECT_TRUE(WaitFor([&] { return state() == State::Discarded; }));

    // Kept awake (a replay runs): a navigation wakes the page and it stays.
    keepAwake = true;
    view.Navigate(pages.Base() + "/two");
    ASSERT_TRUE(WaitFor([&] { return loads == 2; }));
    QTest::qWait(2000);  // the rest would come a second after the load
    EXPECT_EQ(state(), State::Active);

    // No longer: the next load ends in rest again.
    keepAwake = false;
    view.Navigate(pages.Base() + "/one");
    ASSERT_TRUE(WaitFor([&] { return loads == 3; }));
    EXPECT_TRUE(WaitFor([&] { return state() == State::Discarded; }));
    window.show();
    EXPECT_TRUE(WaitFor([&] { return state() == State::Active && loads == 4; }));
    EXPECT_EQ(view.Address(), pages.Base() + "/one");
}

}  // namespace
}  // namespace lexora::gui
