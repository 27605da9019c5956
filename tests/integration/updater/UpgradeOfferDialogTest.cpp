// The start-up offer and its failure message as the user sees them: real Qt
// message boxes (offscreen), read and answered the way a user would.

#include "UpdaterTestSupport.h"
#include "base/QtMessageBox.h"
#include "linux/CurlHttpTransport.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LocalSystemClock.h"
#include "service/UpdaterHandOff.h"
#include "updater/UpdaterMainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include <thread>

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

// The ink of a widget's picture: which pixels are dark, whatever the background.
QImage Ink(QWidget& widget)
{
    QImage picture(widget.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, widget.grab().toImage());
    QImage ink(picture.size(), QImage::Format_Mono);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ink.setPixel(x, y, qGray(picture.pixel(x, y)) < 128 ? 1 : 0);
    }
    return ink;
}

// What a label shows, compared with a twin that takes the text literally: the same
// text, font, size and layout drawn as plain text give the same ink. A label that
// reads markup draws fewer characters (or a picture) instead.
bool ShowsLiterally(QLabel& label, const QString& text)
{
    QLabel twin(label.parentWidget());  // beside it: drawn in the same conditions
    twin.setTextFormat(Qt::PlainText);
    twin.setFont(label.font());
    twin.setPalette(label.palette());
    twin.setWordWrap(label.wordWrap());
    twin.setAlignment(label.alignment());
    twin.setIndent(label.indent());
    twin.setMargin(label.margin());
    twin.setContentsMargins(label.contentsMargins());
    twin.setTextInteractionFlags(label.textInteractionFlags());
    twin.setText(text);
    twin.setGeometry(label.geometry());
    return label.text() == text && Ink(label) == Ink(twin);
}

// Texts from the service never reach a box as markup: no picture is loaded, no
// link is offered, no tag is applied. Each kind of box shows the characters as sent.
TEST(PlainTextBoxesTest, TextsWithMarkupAreShownLiterally)
{
    Application();
    TemporaryFolder folder;
    const QString picture = QString::fromStdString((folder.Path() / "picture.png").string());
    QImage(200, 120, QImage::Format_RGB32).save(picture);
    const QString texts[] = {
        QStringLiteral("<img src=\"file://%1\">").arg(picture),
        QStringLiteral("<a href=\"file:///etc/passwd\">passwd</a>"),
        QStringLiteral("<b>0.9.917</b>"),
        QStringLiteral("系统检测到最新版本为 <font size=7>9</font>"),
    };
    for (const QString& text : texts) {
        // The message box, on the user-interface thread and from a worker, both kinds of buttons.
        for (const bool fromWorker : {false, true}) {
            for (const MessageButtons buttons : {MessageButtons::Ok, MessageButtons::YesNo}) {
                std::optional<bool> literal;
                QTimer look;
                QObject::connect(&look, &QTimer::timeout, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible()) return;
                    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                    literal = label != nullptr && ShowsLiterally(*label, text);
                    box->buttons().front()->click();
                });
                look.start(10);
                QtMessageBox messageBox;
                if (fromWorker) {
                    std::thread worker([&] { messageBox.Show(text.toStdString(), "LexoraUpdate", buttons, MessageIcon::None); });
                    while (!literal) QApplication::processEvents(QEventLoop::AllEvents, 10);
                    worker.join();
                } else {
                    messageBox.Show(text.toStdString(), "LexoraUpdate", buttons, MessageIcon::Information);
                }
                ASSERT_TRUE(literal.has_value()) << text.toStdString();
                EXPECT_TRUE(*literal) << text.toStdString() << (fromWorker ? " from a worker" : "");
            }
        }
        // The updater window's step captions.
        UpdaterMainWindow window;
        window.SetCaption(3, text.toStdString());
        QLabel* caption = nullptr;
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == text) caption = label;
        }
        ASSERT_NE(caption, nullptr) << text.toStdString();
        EXPECT_TRUE(ShowsLiterally(*caption, text)) << text.toStdString() << " in a step caption";
    }
}

}  // namespace
}  // namespace lexora::testing
