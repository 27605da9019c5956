// The options dialog as a real Qt window (offscreen), with the real settings files
// and launchers in a temporary home.

#include "linux/DesktopLauncherWriter.h"
#include "linux/SettingsStack.h"
#include "linux/XdgShellFolders.h"
#include "shell/OptionsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace lexora {
namespace {

namespace fs = std::filesystem;

// Fixture giving each test a fresh temporary home, with the real settings backend, registry,
// program settings, XDG folders and launcher writer wired together the way the dialog's confirm
// step uses them.
class OptionsDialogTest : public ::testing::Test {
protected:
    // One QApplication serves the whole suite; the offscreen platform must be chosen before it is
    // constructed, so no display is needed.
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Static because QApplication keeps references to argc and argv, so they must outlive this
        // function.
        static int argc = 1;
        static char name[] = "options_dialog_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }

    void SetUp() override
    {
        char pattern[] = "/tmp/lexora-options-XXXXXX";
        // mkdtemp rewrites the trailing XXXXXX in pattern to a unique name and creates that
        // folder.
        home_ = ::mkdtemp(pattern);
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        // Read only after HOME and the XDG variables point into the temporary home, so every path
        // derived below lands there.
        environment_ = ProcessEnvironment();
        // Each object takes a reference to the ones built before it, so the construction order
        // here is required.
        backend_ = OpenSettingsBackend(SettingsLocationsFrom(environment_));
        registry_ = std::make_unique<clsRegistry>(*backend_, environment_);
        settings_ = std::make_unique<ProgramSettings>(*registry_);
        folders_ = std::make_unique<XdgShellFolders>(environment_);
        writer_ = std::make_unique<DesktopLauncherWriter>("/opt/lexora/lexoradict.png");
        shortcuts_ = std::make_unique<ProgramShortcuts>(*folders_, *writer_, location_);
    }
    // Removing the whole home also removes any settings files and launchers a test created.
    void TearDown() override { fs::remove_all(home_); }

    // The dialog calls this with the ticked choices when OK is pressed; it applies them to this
    // fixture's settings and shortcuts with a test service address.
    OptionsDialog::Confirm Confirm()
    {
        return [this](const OptionChoices& choices) {
            ConfirmOptions(choices, *settings_, *shortcuts_, location_, "http://svc.test/");
        };
    }

    static QApplication* app_;
    fs::path home_;
    ProgramLocation location_ = ProgramLocationIn("/opt/lexora");
    EnvironmentLookup environment_;
    // Members are destroyed in reverse order of declaration, so each object goes before the ones
    // it holds references to.
    std::unique_ptr<RegistryBackend> backend_;
    std::unique_ptr<clsRegistry> registry_;
    std::unique_ptr<ProgramSettings> settings_;
    std::unique_ptr<XdgShellFolders> folders_;
    std::unique_ptr<DesktopLauncherWriter> writer_;
    std::unique_ptr<ProgramShortcuts> shortcuts_;
};

QApplication* OptionsDialogTest::app_ = nullptr;

TEST_F(OptionsDialogTest, ShowsTheWindowsDialogLayout)
{
    OptionsDialog dialog(Confirm());
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("配置"));
    EXPECT_EQ(dialog.Label()->text(), QString::fromUtf8("欢迎使用Lexora桌面版"));
    EXPECT_EQ(dialog.Label()->palette().color(QPalette::WindowText), QColor(0, 102, 221));
    EXPECT_TRUE(dialog.Label()->font().bold());
    EXPECT_DOUBLE_EQ(dialog.Label()->font().pointSizeF(), 10.5);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(Qt::white));
    const char* captions[] = {"将Lexora设为首页", "创建快捷图标到桌面", "创建快捷图标到开始菜单",
                              "创建快捷图标到快速启动栏", "开机自动启动"};
    // All five boxes start ticked, in this order.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dialog.CheckBoxes()[i]->text(), QString::fromUtf8(captions[i]));
        EXPECT_TRUE(dialog.CheckBoxes()[i]->isChecked()) << i;
    }
    EXPECT_EQ(dialog.OkButton()->text(), QString::fromUtf8("确定(&O)"));
    EXPECT_TRUE(dialog.OkButton()->isDefault());

    // The expected size is given in twips and converted at the dialog screen's logical vertical
    // DPI, so the check does not depend on the DPI the platform reports.
    const double dpi = dialog.screen()->logicalDotsPerInchY();
    EXPECT_EQ(dialog.size(), QSize(TwipsToPixels(6735, dpi), TwipsToPixels(3975, dpi)));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);
    const QRect screen = dialog.screen()->geometry();
    // One pixel of slack allows for rounding when the frame or screen has an odd size.
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - screen.center().y()), 1);

    // Saves a picture of the dialog only when this environment variable names a file.
    if (const char* shot = std::getenv("LEXORA_OPTIONS_SCREENSHOT")) {
        dialog.grab().save(QString::fromLocal8Bit(shot));
    }
}

TEST_F(OptionsDialogTest, EnterPressesOkWhichWritesTheTickedSteps)
{
    OptionsDialog dialog(Confirm());
    dialog.show();
    // Only the three launcher boxes stay ticked.
    dialog.CheckBoxes()[0]->setChecked(false);  // no home page
    dialog.CheckBoxes()[4]->setChecked(false);  // no autostart

    // Return goes to the default button, so OK runs the confirm callback and accepts the dialog.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // With the first and last boxes unticked, no start page and no autostart entry are stored.
    EXPECT_EQ(settings_->ReadText(Setting::StartPage), "");
    EXPECT_EQ(settings_->ReadInteger(Setting::DesktopLnk), 1);
    EXPECT_EQ(settings_->ReadInteger(Setting::StartMenuLnk), 1);
    EXPECT_EQ(settings_->ReadInteger(Setting::QuickLaunchLnk), 1);
    EXPECT_EQ(settings_->ReadText(Setting::AutostartEntry), "");
    EXPECT_EQ(settings_->ReadInteger(Setting::AutoStart), 0);
    EXPECT_EQ(settings_->ReadInteger(Setting::AutoPlay), 1);
    // The desktop and menu launchers appear inside the temporary home; no autostart launcher is
    // written.
    EXPECT_TRUE(fs::exists(home_ / "Desktop/Lexora桌面版.desktop"));
    EXPECT_TRUE(fs::exists(home_ / "data/applications/Lexora桌面版.desktop"));
    EXPECT_FALSE(fs::exists(home_ / "config/autostart/lexoradict.desktop"));
}

// Closing rejects the dialog, so the confirm callback never runs.
TEST_F(OptionsDialogTest, TheCloseBoxWritesAndCreatesNothing)
{
    OptionsDialog dialog(Confirm());
    dialog.show();
    dialog.close();

    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The settings backend opened in SetUp does not create these folders by itself; only a
    // confirmed choice would.
    EXPECT_FALSE(fs::exists(home_ / "config"));
    EXPECT_FALSE(fs::exists(home_ / "data"));
    EXPECT_FALSE(fs::exists(home_ / "Desktop"));
}

}  // namespace
}  // namespace lexora
