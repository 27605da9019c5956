// The real program under a virtual desktop with a window manager and a system
// tray, against a real lexora-server: what a user sees and does.

#include "GuiTestSupport.h"
#include "shell/AboutBox.h"
#include "words/HistoryFile.h"
#include "words/WordRecord.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace lexora::gui {
namespace {

using std::chrono::milliseconds;

class MainWindowGui : public ::testing::Test {
protected:
    static ServiceProcess& Service()
    {
        static ServiceProcess service;
        return service;
    }
    void SetUp() override { Service().Start(); }
};

TEST_F(MainWindowGui, LookUpShowsTheResultRecordsTheWordAndEnablesStepping)
{
    ProgramRig rig(Service());
    MainWindow& window = rig.window();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lexora桌面版"));
    EXPECT_EQ(window.size(), QSize(508, 324));  // 7620 × 4860 twips at 96 dpi
    EXPECT_EQ(window.Button(7).Image(), ButtonImage::Disabled);
    EXPECT_EQ(window.Button(8).Image(), ButtonImage::Disabled);

    rig.Search(QStringLiteral("went"));
    ASSERT_TRUE(rig.WaitForPage("search.asp?w=went"));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(rig.HistoryFile()); }));
    EXPECT_EQ(rig.program().History().Count(), 1);
    EXPECT_EQ(rig.program().History().DisplayWord(0), "went");
    EXPECT_EQ(window.SearchText().text(), QStringLiteral("went"));
    EXPECT_NE(window.Button(8).Image(), ButtonImage::Disabled);
    QTest::qWait(500);  // the completed page's frame reaches the window
    SaveScreenshot(window, QStringLiteral("main-window-result"));

    rig.Search(QStringLiteral("apple"));
    ASSERT_TRUE(WaitFor([&] { return rig.program().History().Count() == 2; }));
    EXPECT_NE(window.Button(7).Image(), ButtonImage::Disabled);

    // Previous puts the older word into the box; next brings the newer one back.
    QTest::mouseClick(&window.Button(7), Qt::LeftButton);
    EXPECT_EQ(window.SearchText().text(), QStringLiteral("went"));
    EXPECT_EQ(window.Button(7).Image(), ButtonImage::Disabled);
    EXPECT_NE(window.Button(8).Image(), ButtonImage::Disabled);
    QTest::mouseClick(&window.Button(8), Qt::LeftButton);
    EXPECT_EQ(window.SearchText().text(), QStringLiteral("apple"));
    // Search looks the word in the box up.
    QTest::mouseClick(&window.Button(7), Qt::LeftButton);
    QTest::mouseClick(&window.Button(4), Qt::LeftButton);
    ASSERT_TRUE(rig.WaitForPage("search.asp?w=went"));
}

TEST_F(MainWindowGui, UnknownWordsAndHostileInputRecordNothingAndKeepTheWindowAlive)
{
    ProgramRig rig(Service());
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    const QString inputs[] = {
        QStringLiteral("qzxjvw"),
        QStringLiteral("a#b"),
        QStringLiteral("100%"),
        QStringLiteral("a&b=c"),
        QStringLiteral("苹果"),
        QString(10000, QLatin1Char('x')),
        QStringLiteral("x\ty"),
    };
    for (const QString& input : inputs) {
        const int completed = rig.window().Web().Page().CompletedCount();
        rig.Search(input);
        // Whatever the service or the engine makes of it, a document completes.
        ASSERT_TRUE(WaitFor([&] { return rig.window().Web().Page().CompletedCount() > completed; }))
            << input.left(20).toStdString();
        const QUrl requested(QString::fromStdString(rig.window().Web().Address()));
        EXPECT_TRUE(requested.isValid()) << input.left(20).toStdString();
        EXPECT_TRUE(requested.fragment().isEmpty()) << input.left(20).toStdString();
        EXPECT_TRUE(requested.toString().contains(QStringLiteral("search.asp?w="))) << input.left(20).toStdString();
    }
    for (std::int32_t i = 0; i < rig.program().History().Count(); ++i) {
        const std::string word = rig.program().History().DisplayWord(i);
        EXPECT_EQ(word.find_first_of("#%&\t"), std::string::npos) << word;
        EXPECT_LE(word.size(), 60u);
    }
}

// The box gets back the word as typed, whatever the engine escaped in the completed
// address; the history's rules judge that word, so apostrophes are recorded.
TEST_F(MainWindowGui, TypedWordsComeBackAsTypedAndWordsWithAnApostropheAreRecorded)
{
    ProgramRig rig(Service());
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    const struct {
        QString typed;
        bool recorded;
    } cases[] = {
        // Words with an entry in the reference service ("it's" has none there).
        {QStringLiteral("o'clock"), true},
        {QStringLiteral("don't"), true},
        {QStringLiteral("can't"), true},
        {QStringLiteral("jack-o'-lantern"), true},
        {QStringLiteral("ice cream"), false},
        {QStringLiteral("look up"), false},
        // Chinese pages carry the content marker: the box is filled from the address, decoded.
        {QStringLiteral("苹果"), false},
        {QStringLiteral("我爱学习"), false},
    };
    std::vector<std::string> recorded;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const int completed = rig.window().Web().Page().CompletedCount();
        rig.Search(c.typed);
        ASSERT_TRUE(WaitFor([&] {
            return rig.window().Web().Page().CompletedCount() > completed &&
                   rig.window().Web().Page().LastCompleted().find("search.asp?w=") != std::string::npos;
        }));
        // Shown as typed; a page without an entry would leave the typed text in the box too.
        EXPECT_EQ(rig.window().SearchText().text(), c.typed);
        QTest::qWait(300);  // the completed page's frame reaches the window
        SaveScreenshot(rig.window(), QStringLiteral("typed-word-%1").arg(&c - cases));
        if (c.recorded) {
            recorded.push_back(c.typed.toStdString());
        }
    }
    std::vector<std::string> stored;
    std::ifstream file(rig.HistoryFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const WordRecord& record : ParseHistoryFile(bytes)) {
        stored.push_back(std::string(UnpaddedWord(record)));
    }
    EXPECT_EQ(stored, recorded);
}

// LEXORA_SERVICE_URL as a user may write it: the engine reports the result page's
// address in its own form, and the search prefix must still be found in it.
TEST_F(MainWindowGui, AServiceAddressWrittenOtherwiseStillRecordsLookUps)
{
    RigOptions options;
    options.serviceUrl = "HTTP://LocalHost:0" + std::to_string(Service().Port());
    ProgramRig rig(Service(), options);
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    rig.Search(QStringLiteral("went"));
    ASSERT_TRUE(rig.WaitForPage("search.asp?w=went"));
    EXPECT_EQ(rig.program().Catalogue().BaseUrl(), "http://localhost:" + std::to_string(Service().Port()) + "/");
    EXPECT_TRUE(WaitFor([&] { return rig.program().History().Count() == 1; }));
}

TEST_F(MainWindowGui, OnTopButtonSwapsAndWritesTheSetting)
{
    ProgramRig rig(Service());
    MainWindow& window = rig.window();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    EXPECT_TRUE(window.Button(1).isVisible());
    EXPECT_FALSE(window.Button(6).isVisible());
    QTest::mouseClick(&window.Button(1), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.Button(6).isVisible());
    EXPECT_FALSE(window.Button(1).isVisible());
    EXPECT_EQ(rig.program().Settings().ReadInteger(Setting::OnTop), 1);
    QTest::mouseClick(&window.Button(6), Qt::LeftButton);
    EXPECT_EQ(rig.program().Settings().ReadInteger(Setting::OnTop), 0);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // Hide keeps the program in the tray; the tray's main-window item brings it back.
    QTest::mouseClick(&window.Button(3), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    rig.program().Tray().Action(TrayMenuItem::ShowMain)->trigger();
    EXPECT_TRUE(WaitFor([&] { return window.isVisible(); }));
}

TEST_F(MainWindowGui, LostServiceHidesTheWindowAndItsReturnReloadsBothViews)
{
    ProgramRig rig(Service());
    MainWindow& window = rig.window();
    TrayIcon& tray = rig.program().Tray();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    // The icon comes once the main page is there.
    EXPECT_TRUE(WaitFor([&] { return tray.IsShown(); }));
    EXPECT_EQ(tray.Image(), TrayImage::Main);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("Lexora桌面版"));

    Service().Stop();
    ASSERT_TRUE(WaitFor([&] { return !rig.program().IsOnline(); }));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(tray.Image(), TrayImage::Offline);
    EXPECT_EQ(tray.LastBalloon(), QStringLiteral("网络已断开，程序暂时无法使用！"));

    // A click on the icon now only tells that the service is away.
    tray.Action(TrayMenuItem::ShowMain)->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(tray.LastBalloon(), QStringLiteral("Lexora桌面版已启动，网络尚未联通，程序暂时无法使用！"));

    window.Web().Navigate("about:blank");
    window.WebAd().Navigate("about:blank");
    Service().Start();
    ASSERT_TRUE(WaitFor([&] { return rig.program().IsOnline(); }));
    EXPECT_EQ(tray.Image(), TrayImage::Main);
    EXPECT_EQ(tray.LastBalloon(), QStringLiteral("网络已连接！"));
    EXPECT_TRUE(rig.WaitForPage("cs/main.asp"));
    EXPECT_TRUE(WaitFor([&] { return window.WebAd().Address().find("cs/ad.asp") != std::string::npos; }));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowGui, TheTrayIconAndStartBalloonFollowTheMainPage)
{
    ProgramRig rig(Service());
    TrayIcon& tray = rig.program().Tray();
    // Decided during the start, put on screen once the main page is there.
    EXPECT_EQ(tray.BalloonCount(), 1);
    EXPECT_EQ(tray.LastBalloon(), QStringLiteral("Lexora桌面版已启动，在任何情况下点击图标呼出主窗口！"));
    EXPECT_FALSE(tray.IsShown());
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    EXPECT_TRUE(WaitFor([&] { return tray.IsShown(); }));
    EXPECT_EQ(tray.Image(), TrayImage::Main);
}

TEST_F(MainWindowGui, OfflineStartIsHiddenWithTheOfflineIcon)
{
    Service().Stop();
    ProgramRig rig(Service());
    // Nothing to wait for: the icon comes at once.
    EXPECT_TRUE(WaitFor([&] { return rig.program().Tray().IsShown(); }));
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_EQ(rig.program().Tray().Image(), TrayImage::Offline);
    EXPECT_EQ(rig.program().Tray().LastBalloon(),
              QStringLiteral("Lexora桌面版已启动，网络尚未联通，程序暂时无法使用！"));
    EXPECT_EQ(rig.window().AdvertText().text(), QStringLiteral("1小时背100个单词"));
}

TEST_F(MainWindowGui, TrayMenuCaptionsChecksAndSwitches)
{
    ProgramRig rig(Service());
    TrayIcon& tray = rig.program().Tray();
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    QStringList captions;
    for (QAction* action : tray.Menu().actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->isVisible() ? action->text() : QStringLiteral("(hidden)"));
    }
    EXPECT_EQ(captions, (QStringList{"主窗口(&M)", "(hidden)", "开机启动(&A)", "空闲自动背单词(&F)..", "划词释义(&S)",
                                     "-", "检查更新(&U)..", "关于(&A)...", "-", "退出程序(&Q)"}));
    QAction* autoStart = tray.Action(TrayMenuItem::AutoStart);
    QAction* autoPlay = tray.Action(TrayMenuItem::AutoPlay);
    EXPECT_FALSE(autoStart->isChecked());
    EXPECT_FALSE(autoPlay->isChecked());

    autoStart->trigger();
    EXPECT_TRUE(autoStart->isChecked());
    const auto entry = rig.ConfigFolder() / "autostart" / "lexoradict.desktop";
    EXPECT_TRUE(std::filesystem::exists(entry));
    autoStart->trigger();
    EXPECT_FALSE(autoStart->isChecked());
    EXPECT_FALSE(std::filesystem::exists(entry));

    autoPlay->trigger();
    EXPECT_TRUE(autoPlay->isChecked());
    EXPECT_EQ(rig.program().Settings().ReadInteger(Setting::AutoPlay), 1);
}

TEST_F(MainWindowGui, AboutBoxShowsTheVersionAndTheServiceLink)
{
    ProgramRig rig(Service());
    QTimer::singleShot(300, [&] {
        auto* about = dynamic_cast<AboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), QStringLiteral("关于 Lexora桌面版"));
        EXPECT_EQ(about->VersionLabel()->text(), QStringLiteral("版本：0.9.916"));
        EXPECT_EQ(about->AddressLabel()->text().toStdString(), Service().BaseUrl());
        SaveScreenshot(*about, QStringLiteral("about-box"));
        QTest::mouseClick(about->AddressLabel(), Qt::LeftButton);
        about->accept();
    });
    rig.program().Tray().Action(TrayMenuItem::About)->trigger();
    EXPECT_EQ(rig.opened, std::vector<std::string>{Service().BaseUrl()});
}

TEST_F(MainWindowGui, AdvertsRotateAndLinksOpenOnlyWebAddresses)
{
    ProgramRig rig(Service());
    LinkLabel& advert = rig.window().AdvertText();
    ASSERT_TRUE(WaitFor([&] { return rig.program().Window().Logic().Adverts().IsRunning(); }));
    const QString first = advert.text();
    ASSERT_TRUE(WaitFor([&] { return advert.text() != first; }, std::chrono::seconds(12)));
    QTest::mouseClick(&advert, Qt::LeftButton);
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_TRUE(rig.opened[0].starts_with("http://127.0.0.1:"));
    QTest::mouseClick(&rig.window().Button(5), Qt::LeftButton);
    EXPECT_EQ(rig.opened.back(), Service().BaseUrl());
}

// What reaches the desktop's URL handler: a stand-in xdg-open, first on PATH,
// writes down its arguments.
TEST_F(MainWindowGui, LinkLabelsOpenTolerantAddressesAndOnlyOnAReleaseInside)
{
    TemporaryFolder bin;
    const std::filesystem::path log = bin.Path() / "opened.txt";
    {
        std::ofstream script(bin.Path() / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << log.string() << "'\n";
    }
    std::filesystem::permissions(bin.Path() / "xdg-open", std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);
    const auto lines = [&] {
        std::ifstream in(log);
        std::vector<std::string> read;
        for (std::string line; std::getline(in, line);) read.push_back(line);
        return read;
    };

    const std::string link = "http://127.0.0.1:9/p{1}^2|3%x?q=5%";
    RigOptions options;
    options.brandingFile = "[GLOBAL]\r\nTITLE=链接\r\nURL=" + link + "\r\n";
    options.desktopOpener = true;
    ProgramRig rig(Service(), options);
    LinkLabel& subtitle = rig.window().SubtitleText();
    ASSERT_TRUE(WaitFor([&] { return subtitle.isVisible(); }));
    const QPoint inside(subtitle.width() / 2, subtitle.height() / 2);

    // Pressed, dragged off and released outside: nothing opens.
    QTest::mousePress(&subtitle, Qt::LeftButton, {}, inside);
    QTest::mouseMove(&subtitle, QPoint(subtitle.width() + 30, inside.y()));
    QTest::mouseRelease(&subtitle, Qt::LeftButton, {}, QPoint(subtitle.width() + 30, inside.y()));
    QTest::mousePress(&subtitle, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&subtitle, Qt::LeftButton, {}, QPoint(inside.x(), -20));
    EXPECT_TRUE(rig.opened.empty());
    QTest::mouseClick(&subtitle, Qt::RightButton, {}, inside);
    EXPECT_TRUE(rig.opened.empty());

    // Released inside: the address reaches the desktop, escaped where it had to be.
    QTest::mouseClick(&subtitle, Qt::LeftButton, {}, inside);
    EXPECT_EQ(rig.opened, std::vector<std::string>{link});
    ASSERT_TRUE(WaitFor([&] { return !lines().empty(); }));
    EXPECT_EQ(lines(), std::vector<std::string>{"http://127.0.0.1:9/p%7B1%7D%5E2%7C3%25x?q=5%25"});

    // The advert label: the same rule.
    LinkLabel& advert = rig.window().AdvertText();
    ASSERT_TRUE(WaitFor([&] { return rig.window().Logic().Adverts().IsRunning(); }));
    const QPoint middle(advert.width() / 2, advert.height() / 2);
    QTest::mousePress(&advert, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(&advert, Qt::LeftButton, {}, QPoint(-5, middle.y()));
    EXPECT_EQ(rig.opened.size(), 1u);
    QTest::mouseClick(&advert, Qt::LeftButton, {}, middle);
    EXPECT_EQ(rig.opened.size(), 2u);
    EXPECT_TRUE(WaitFor([&] { return lines().size() == 2; }));
    setenv("PATH", path.c_str(), 1);
}

TEST_F(MainWindowGui, DesignSizeScreenshot)
{
    ProgramRig rig(Service());
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    ASSERT_TRUE(WaitFor([&] { return rig.window().Logic().Adverts().IsRunning(); }));
    QTest::qWait(1000);
    SaveScreenshot(rig.window(), qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? QStringLiteral("main-window-150")
                                                                                 : QStringLiteral("main-window"));
}

// A real pointer on the virtual desktop, through the window manager.
void Drag(QPoint from, QPoint to)
{
    const std::string command = "xdotool mousemove " + std::to_string(from.x()) + " " + std::to_string(from.y()) +
                                " mousedown 1 sleep 0.2 mousemove " + std::to_string((from.x() + to.x()) / 2) + " " +
                                std::to_string((from.y() + to.y()) / 2) + " sleep 0.2 mousemove " +
                                std::to_string(to.x()) + " " + std::to_string(to.y()) + " sleep 0.2 mouseup 1";
    std::thread pointer([command] { std::system(command.c_str()); });
    WaitFor([] { return false; }, milliseconds(1500));
    pointer.join();
}

TEST(MainWindowDesktop, TitleBarMovesAndTheCornerSizesWithinTheLock)
{
    ServiceProcess service;
    ProgramRig rig(service);
    MainWindow& window = rig.window();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible() && window.windowHandle()->isExposed(); }));
    QTest::qWait(300);
    const QPoint start = window.pos();

    // The title area (above 510 twips, 34 px) moves the window.
    Drag(window.mapToGlobal(QPoint(250, 20)), window.mapToGlobal(QPoint(250, 20)) + QPoint(-120, 60));
    EXPECT_TRUE(WaitFor([&] { return window.pos() != start; }, std::chrono::seconds(5)));
    EXPECT_EQ(window.size(), QSize(508, 324));

    // The bottom-right corner sizes it, never below 340 × 320 pixels.
    const QPoint corner = window.mapToGlobal(QPoint(window.width() - 3, window.height() - 3));
    Drag(corner, corner + QPoint(60, 40));
    EXPECT_TRUE(WaitFor([&] { return window.width() > 508; }, std::chrono::seconds(5)));
    const QPoint grown = window.mapToGlobal(QPoint(window.width() - 3, window.height() - 3));
    Drag(grown, grown - QPoint(400, 300));
    EXPECT_TRUE(WaitFor([&] { return window.width() < 400; }, std::chrono::seconds(5)));
    EXPECT_EQ(window.size(), QSize(340, 320));
    // The layout followed: the browser view fills the width between the edge strips.
    EXPECT_EQ(window.Web().width(), 340 - 8);
}

TEST_F(MainWindowGui, HiddenWindowDiscardsBothPagesAndTheMainViewStillLoadsWhenAsked)
{
    ProgramRig rig(Service());
    MainWindow& window = rig.window();
    ServicePage& main = window.Web().Page();
    ServicePage& advert = window.WebAd().Page();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }));
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    ASSERT_TRUE(WaitFor([&] { return window.WebAd().Address().find("cs/ad.asp") != std::string::npos; }));

    window.Hide();
    EXPECT_TRUE(WaitFor([&] { return IsDiscarded(main) && IsDiscarded(advert); }));
    // A look-up while hidden (as idle replay makes) wakes the main page; it loads,
    // is judged and recorded, and rests again.
    window.SetText("apple");
    window.Words().SearchButtonClick();
    EXPECT_TRUE(rig.WaitForPage("search.asp?w=apple"));
    EXPECT_EQ(rig.program().History().Count(), 1);
    EXPECT_TRUE(WaitFor([&] { return IsDiscarded(main); }));
    EXPECT_TRUE(IsDiscarded(advert));

    // Showing brings both back. The result page reloads without being judged again:
    // the box keeps what it holds and nothing more completes.
    window.SetText("pear");
    const int completed = main.CompletedCount();
    bool reloaded = false;
    QObject::connect(&main, &QWebEnginePage::loadFinished, &main, [&] { reloaded = true; });
    window.ShowNormal();
    EXPECT_TRUE(WaitFor([&] { return reloaded && advert.lifecycleState() == QWebEnginePage::LifecycleState::Active; }));
    EXPECT_EQ(main.lifecycleState(), QWebEnginePage::LifecycleState::Active);
    EXPECT_NE(window.Web().Address().find("search.asp?w=apple"), std::string::npos);
    EXPECT_EQ(main.CompletedCount(), completed);
    EXPECT_EQ(window.SearchText().text(), QStringLiteral("pear"));
    EXPECT_EQ(rig.program().History().Count(), 1);
    // Pages loaded after that are judged as before.
    rig.Search(QStringLiteral("went"));
    EXPECT_TRUE(WaitFor([&] { return rig.program().History().Count() == 2; }));
}

}  // namespace
}  // namespace lexora::gui
