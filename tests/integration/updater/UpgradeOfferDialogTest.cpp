// The start-up offer and its failure message as the user sees them: real Qt
// message boxes (offscreen), read and answered the way a user would.

#include "UpdaterTestSupport.h"
#include "base/QtMessageBox.h"
#include "linux/CurlHttpTransport.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LocalSystemClock.h"
#include "service/UpdaterHandOff.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace lexora::testing {
namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "updater_offer_dialog_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(argc, argv);  // never destroyed: see Qt's exit order
    return *application;
}

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers each message box that opens, in turn, with the button whose text is given.
class UserAtTheScreen {
public:
    explicit UserAtTheScreen(QStringList answers) : answers_(std::move(answers))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(10);
    }
    std::vector<SeenBox> seen;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answers_.isEmpty()) return;
        SeenBox shown{box->windowTitle(), box->text(), box->icon(), {}};
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons << button->text();
            if (button->text() == answers_.front()) chosen = button;
        }
        box->grab().save(QString(LEXORA_SCREENSHOT_DIR "/offer-%1.png").arg(seen.size()));
        seen.push_back(shown);
        answers_.pop_front();
        if (chosen) chosen->click();
    }
    QStringList answers_;
    QTimer poll_;
};

class RecordingLauncher final : public ProgramLauncher {
public:
    bool Launch(const std::string& path) override
    {
        launched.push_back(path);
        return true;
    }
    std::vector<std::string> launched;
};

TEST(UpgradeOfferDialogTest, ThePromptNamesTheVersionAndYesHandsOverThenAFailureIsShown)
{
    Application();
    std::filesystem::create_directories(LEXORA_SCREENSHOT_DIR);
    IconvAnsiCodec codec;
    LocalSystemClock clock;
    CurlHttpTransport transport;
    QtMessageBox messageBox;
    const TextFetcher fetcher(transport, codec, clock, messageBox);
    const ServiceCatalogue catalogue("http://127.0.0.1:1/");
    RecordingLauncher launcher;
    int exits = 0;
    std::string extracted = "/tmp/lexoradict-0/lexoradictupdate";
    const UpdaterHandOffPorts ports{fetcher, catalogue, messageBox, launcher, [&] { return extracted; },
                                    [&] { ++exits; }};

    UserAtTheScreen user({"是(&Y)"});
    OfferUpgrade(ports, "0.9.917");
    ASSERT_EQ(user.seen.size(), 1u);
    EXPECT_EQ(user.seen[0].title, "Lexora桌面版");
    EXPECT_EQ(user.seen[0].text, "系统检测到最新版本为 0.9.917\n建议您立即升级最新版本！");
    EXPECT_EQ(user.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(user.seen[0].buttons, (QStringList{"是(&Y)", "否(&N)"}));
    EXPECT_EQ(launcher.launched, std::vector<std::string>{extracted});
    EXPECT_EQ(exits, 1);

    extracted.clear();  // the updater could not be written
    UserAtTheScreen again({"是(&Y)", "确定"});
    OfferUpgrade(ports, "0.9.917");
    ASSERT_EQ(again.seen.size(), 2u);
    EXPECT_EQ(again.seen[1].title, "Lexora桌面版");
    EXPECT_EQ(again.seen[1].text, "升级失败！请与我们联系");
    EXPECT_EQ(again.seen[1].icon, QMessageBox::Critical);
    EXPECT_EQ(again.seen[1].buttons, QStringList{"确定"});
    EXPECT_EQ(exits, 1) << "the program runs on";

    UserAtTheScreen declining({"否(&N)"});
    OfferUpgrade(ports, "0.9.918");
    ASSERT_EQ(declining.seen.size(), 1u);
    EXPECT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace lexora::testing
