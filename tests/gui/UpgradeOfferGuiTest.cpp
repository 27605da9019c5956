// The upgrade offer and the tray menu's update check of the real program, on the
// virtual desktop. The updater itself is never started here (it would end every
// program of this user named lexoradict): the offer is declined, and the menu's
// check finds no private temporary folder to write the updater to.

#include "GuiTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace lexora::gui {
namespace {

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// The user at the screen: reads each message box as it opens (inside its own modal
// loop, where the test's code does not run) and presses the button given for it.
class User {
public:
    User(QString name, QStringList answers) : name_(std::move(name)), answers_(std::move(answers))
    {
        QObject::connect(&look_, &QTimer::timeout, [this] { Look(); });
        look_.start(20);
    }
    std::vector<SeenBox> seen;
    bool Answered(std::size_t boxes) const
    {
        return seen.size() >= boxes && QApplication::activeModalWidget() == nullptr;
    }

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || answers_.isEmpty() || !box->isVisible()) return;
        SeenBox shown{box->windowTitle(), box->text(), box->icon(), {}};
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons << button->text();
            if (button->text() == answers_.front()) chosen = button;
        }
        SaveScreenshot(*box, QStringLiteral("%1-%2").arg(name_).arg(seen.size()));
        seen.push_back(shown);
        answers_.pop_front();
        if (chosen) chosen->click();
    }
    QString name_;
    QStringList answers_;
    QTimer look_;
};

// While it lives, TMPDIR names a file: no private temporary folder can be made, so
// writing out the updater fails with its own message.
class UnusableTemporaryFolder {
public:
    UnusableTemporaryFolder()
    {
        const std::string notAFolder = (scratch_.Path() / "file").string();
        std::ofstream(notAFolder) << "x";
        if (const char* previous = std::getenv("TMPDIR")) saved_ = previous;
        ::setenv("TMPDIR", notAFolder.c_str(), 1);
    }
    ~UnusableTemporaryFolder()
    {
        if (saved_) {
            ::setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    TemporaryFolder scratch_;
    std::optional<std::string> saved_;
};

QAction* UpdateItem(ProgramRig& rig)
{
    for (QAction* action : rig.program().Tray().Menu().actions()) {
        if (action->text() == QStringLiteral("检查更新(&U)..")) return action;
    }
    return nullptr;
}

TEST(UpgradeOfferGui, ADifferentPublishedVersionIsOfferedAndNoKeepsTheProgramRunning)
{
    TemporaryFolder release;
    std::ofstream(release.Path() / "ver.txt") << "0.9.917";
    ServiceProcess service(release.Path());
    User user(QStringLiteral("upgrade-offer"), {QStringLiteral("否(&N)")});
    ProgramRig rig(service);
    ASSERT_TRUE(WaitFor([&] { return user.Answered(1); }));
    EXPECT_EQ(user.seen[0].title, QStringLiteral("Lexora桌面版"));
    EXPECT_EQ(user.seen[0].text, QStringLiteral("系统检测到最新版本为 0.9.917\n建议您立即升级最新版本！"));
    EXPECT_EQ(user.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(user.seen[0].buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
    EXPECT_FALSE(rig.program().HasExited());
    EXPECT_TRUE(rig.window().isVisible());
}

TEST(UpgradeOfferGui, TheTrayItemShowsTheFailureWhenTheUpdaterCannotBeWrittenOut)
{
    ServiceProcess service;
    User user(QStringLiteral("upgrade-failed"), {QStringLiteral("确定")});
    ProgramRig rig(service);
    ASSERT_TRUE(WaitFor([&] { return rig.window().isVisible(); }));

    bool answered = false;
    {
        const UnusableTemporaryFolder unusable;
        QAction* update = UpdateItem(rig);
        ASSERT_NE(update, nullptr);
        update->trigger();
        answered = WaitFor([&] { return user.Answered(1); });
    }
    ASSERT_TRUE(answered);
    ASSERT_EQ(user.seen.size(), 1u) << "the published version is this build's: no offer at start";
    EXPECT_EQ(user.seen[0].title, QStringLiteral("Lexora桌面版"));
    EXPECT_EQ(user.seen[0].text, QStringLiteral("升级失败！请与我们联系"));
    EXPECT_EQ(user.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(user.seen[0].buttons, QStringList{QStringLiteral("确定")});
    EXPECT_FALSE(rig.program().HasExited());
}

// Installed by the package manager: the program cannot replace itself, so the start and
// the tray item only tell of the new version and where it comes from. No updater is
// written out: were it tried, TMPDIR (a file) would make it fail with its own message.
TEST(UpgradeOfferGui, APackageInstallAnnouncesTheNewVersionAndStartsNoUpdater)
{
    TemporaryFolder release;
    std::ofstream(release.Path() / "ver.txt") << "0.9.917";
    ServiceProcess service(release.Path());
    User user(QStringLiteral("upgrade-packaged"), {QStringLiteral("确定"), QStringLiteral("确定")});
    RigOptions options;
    options.systemInstall = true;
    ProgramRig rig(service, options);
    const bool offered = WaitFor([&] { return user.Answered(1); });

    QAction* update = UpdateItem(rig);
    bool checked = false;
    {
        const UnusableTemporaryFolder unusable;
        if (offered && update) update->trigger();
        checked = offered && update && WaitFor([&] { return user.Answered(2); });
    }
    ASSERT_TRUE(offered);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(checked);
    const QString announcement = QStringLiteral(
        "系统检测到最新版本为 0.9.917\n本机的Lexora桌面版由系统的软件包管理器安装，请用软件包管理器升级（例如：sudo apt "
        "update && sudo apt upgrade）。");
    ASSERT_EQ(user.seen.size(), 2u);
    for (const SeenBox& box : user.seen) {
        EXPECT_EQ(box.title, QStringLiteral("Lexora桌面版"));
        EXPECT_EQ(box.text, announcement);
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.buttons, QStringList{QStringLiteral("确定")});
    }
    EXPECT_FALSE(rig.program().HasExited());

    // The history goes to the user's data folder, never into the program's.
    rig.Search(QStringLiteral("water"));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(rig.HistoryFile()); }));
    EXPECT_FALSE(std::filesystem::exists(rig.ProgramFolder() / "history.dat"));
}

}  // namespace
}  // namespace lexora::gui
