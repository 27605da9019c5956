/*
 * Runs the whole start-up against the rig and compares the journal with the expected steps. These
 * are an optional config.ini read and a probe of the service, then a first-run report and options
 * dialog when no program folder is recorded. Next come the search history load and shortcut and
 * version records for a new or moved installation, then the main window and an upgrade offer.
 * Cases cover a second run, a moved folder, the hidden start, an offline service, a second
 * instance and a quit during the dialog.
 */
#include "LifecycleRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lexora {
namespace {

using testing::Journal;
using testing::LifecycleRig;

// The user's answer to the options dialog: OK with these ticks, or the close box.
class FakeOptionsDialog final : public OptionsDialogHost {
public:
    // With choices set, this applies them as the dialog's OK would, writing settings and shortcuts
    // through the rig. With nullopt it only records that the dialog was shown.
    explicit FakeOptionsDialog(LifecycleRig& rig) : rig_(rig) {}
    void ShowOptionsModal() override
    {
        rig_.journal.push_back("OPTIONS");
        if (choices) {
            ConfirmOptions(*choices, rig_.settings, rig_.shortcuts, ProgramLocationIn(rig_.programFolder),
                           rig_.catalogue.BaseUrl());
        }
    }
    // A default OptionChoices asks for every shortcut, autostart and autoplay, as the first-run
    // journal shows.
    std::optional<OptionChoices> choices = OptionChoices{};  // nullopt: closed with the close box

private:
    LifecycleRig& rig_;
};

struct StartRun {
    StartupOutcome outcome;
    Journal journal;
    StartState state;
};

StartRun Start(LifecycleRig& rig, OptionsDialogHost& options, const std::vector<std::string>& arguments = {},
               std::function<bool()> quitRequested = {})
{
    // The journal is cleared so the returned copy holds only this run, not the writes a test made
    // beforehand or those of an earlier start.
    rig.journal.clear();
    StartupSequence sequence({rig.instance, rig.files, rig.codec, rig.service, rig.settings, options, rig.history,
                              rig.shortcuts, rig.mainWindow, std::move(quitRequested)},
                             rig.programFolder, ArgumentText(arguments));
    // The upgrade-offer callback is journalled so tests can see that it comes last, after the
    // window.
    const StartupOutcome outcome = sequence.Main([&] { rig.journal.push_back("UPGRADE OFFER"); });
    return {outcome, rig.journal, sequence.State()};
}

std::size_t Count(const Journal& journal, const std::string& entry)
{
    return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), entry));
}

TEST(StartupSequenceTest, FirstRunReportsShowsTheOptionsAndRecordsTheInstallation)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    const std::string folder = rig.programFolder;
    const std::string desktop = "/home/u/Desktop/Lexora桌面版.desktop";
    const std::string menu = "/home/u/.local/share/applications/Lexora桌面版.desktop";

    const StartRun run = Start(rig, options);

    EXPECT_EQ(run.outcome, StartupOutcome::Started);
    // Quick launch gets its setting but no SHORTCUT line because the rig has no quick-launch
    // folder. The recorded command line ends in -bg, the argument that starts the window hidden.
    const Journal expected{
        "GET http://svc.test/",
        "GET http://svc.test/cs/sendinfo.asp?a=fistrun&hs=WD-1234&v=0.9.916",
        "OPTIONS",
        // the dialog's OK, in its order
        "SET Start Page=http://svc.test/",
        "SET DesktopLnk=1",
        "SHORTCUT " + desktop,
        "SET StartMenuLnk=1",
        "SHORTCUT " + menu,
        "SET QuickLaunchLnk=1",  // no quick-launch place on this desktop: no file
        "SET LexoraDict=" + folder + "/lexoradict -bg",
        "SET AutoStart=1",
        "SET AutoPlay=1",
        "READ " + folder + "/history.dat",
        // the installation is new: the shortcuts once more, for this folder
        "SHORTCUT " + desktop,
        "SHORTCUT " + menu,
        "SET Version=0.9.916",
        "SET AppPath=" + folder,
        "WINDOW shown",
        "UPGRADE OFFER",
    };
    EXPECT_EQ(run.journal, expected);
    EXPECT_TRUE(run.state.isOnline);
    EXPECT_EQ(run.state.subtitle.caption, kBuiltInSubtitleCaption);
    EXPECT_EQ(run.state.subtitle.url, "http://svc.test/");

    // The last saved shortcut points at the program file in the folder and was written with
    // overwrite set.
    const ShortcutFile& shortcut = rig.writer.saved.back();
    EXPECT_EQ(shortcut.target, folder + "/lexoradict");
    EXPECT_EQ(shortcut.workingFolder, folder);
    EXPECT_EQ(shortcut.windowStyle, 1);
    EXPECT_EQ(shortcut.iconLocation, "");
    EXPECT_EQ(shortcut.description, "快捷方便查单词，随时随意背单词！");
    EXPECT_TRUE(rig.writer.lastOverwrite);
}

TEST(StartupSequenceTest, SecondRunInTheSameFolderOnlyProbesAndLoads)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    // The first start records AppPath, so the second start finds the same folder and skips the
    // report, the dialog and the shortcuts.
    Start(rig, options);

    const StartRun second = Start(rig, options);

    const Journal expected{"GET http://svc.test/", "READ " + rig.programFolder + "/history.dat", "WINDOW shown",
                           "UPGRADE OFFER"};
    EXPECT_EQ(second.journal, expected);
}

TEST(StartupSequenceTest, FirstRunClosedWithTheCloseBoxStillRecordsTheInstallation)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    options.choices.reset();

    // Closing with the close box writes no option settings, yet Version and AppPath are still
    // recorded, so the next start is not a first run.
    const StartRun run = Start(rig, options);

    const Journal expected{"GET http://svc.test/",
                           "GET http://svc.test/cs/sendinfo.asp?a=fistrun&hs=WD-1234&v=0.9.916",
                           "OPTIONS",
                           "READ " + rig.programFolder + "/history.dat",
                           "SET Version=0.9.916",
                           "SET AppPath=" + rig.programFolder,
                           "WINDOW shown",
                           "UPGRADE OFFER"};
    EXPECT_EQ(run.journal, expected);
}

TEST(StartupSequenceTest, AMovedProgramRewritesTheRequestedShortcutsOnly)
{
    const struct {
        const char* recorded;  // "AppPath" as the last run left it
        bool moved;
    } cases[] = {
        {"/home/u/old place", true},
        {"/home/u/lexora 词典", true},  // letter case differs: a move
        {"/home/u/Lexora 词典/", true},  // a trailing separator differs: a move
        {"/home/u/Lexora 词典", false},
    };
    for (const auto& c : cases) {
        LifecycleRig rig;
        FakeOptionsDialog options(rig);
        // A non-empty recorded AppPath skips the first-run dialog. The comparison with the current
        // folder is exact, so a difference in letter case or a trailing separator counts as a
        // move.
        rig.settings.Write(Setting::AppPath, std::string(c.recorded));
        rig.settings.Write(Setting::StartMenuLnk, 1);
        rig.settings.Write(Setting::QuickLaunchLnk, 1);
        rig.settings.Write(Setting::DesktopLnk, 2);  // only 1 asks for the shortcut

        const StartRun run = Start(rig, options);

        const std::string menu = "SHORTCUT /home/u/.local/share/applications/Lexora桌面版.desktop";
        EXPECT_EQ(Count(run.journal, "OPTIONS"), 0u) << c.recorded;
        // Of the three shortcut settings only the start menu one yields a file, since quick launch
        // has no folder and DesktopLnk is 2.
        EXPECT_EQ(Count(run.journal, menu), c.moved ? 1u : 0u) << c.recorded;
        EXPECT_EQ(rig.writer.saved.size(), c.moved ? 1u : 0u) << c.recorded;
        EXPECT_EQ(Count(run.journal, "SET AppPath=" + rig.programFolder), c.moved ? 1u : 0u) << c.recorded;
        EXPECT_EQ(Count(run.journal, "SET Version=0.9.916"), c.moved ? 1u : 0u) << c.recorded;
        // Without a move, AppPath and Version are left untouched.
        EXPECT_EQ(rig.settings.ReadText(Setting::AppPath), c.moved ? rig.programFolder : c.recorded);
    }
}

TEST(StartupSequenceTest, OnlyExactlyDashBgOrAnOfflineServiceStartsHidden)
{
    const struct {
        std::vector<std::string> arguments;
        bool online;
        const char* window;
    } cases[] = {
        {{}, true, "WINDOW shown"},
        {{"-bg"}, true, "WINDOW hidden"},
        {{"-BG"}, true, "WINDOW shown"},
        {{"-bg", "x"}, true, "WINDOW shown"},
        {{"-bg "}, true, "WINDOW shown"},
        {{"x", "-bg"}, true, "WINDOW shown"},
        {{}, false, "WINDOW hidden"},
        {{"-BG"}, false, "WINDOW hidden"},
    };
    for (const auto& c : cases) {
        LifecycleRig rig;
        FakeOptionsDialog options(rig);
        // AppPath is recorded as the current folder so no first-run steps run and only the window
        // choice differs.
        rig.settings.Write(Setting::AppPath, rig.programFolder);
        rig.transport.online = c.online;

        const StartRun run = Start(rig, options, c.arguments);

        const std::string line = ArgumentText(c.arguments);
        // The window is hidden only for exactly one argument -bg or an offline service, and it
        // also receives the probe result as isOnline.
        EXPECT_EQ(Count(run.journal, c.window), 1u) << line << (c.online ? " online" : " offline");
        ASSERT_TRUE(rig.mainWindow.seen) << line;
        EXPECT_EQ(rig.mainWindow.seen->isOnline, c.online) << line;
    }
}

TEST(StartupSequenceTest, OfflineFirstRunLosesTheReportButShowsTheOptions)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    rig.transport.online = false;

    const StartRun run = Start(rig, options);

    // The report is still attempted, and journalled by the transport, even though it fails.
    EXPECT_EQ(Count(run.journal, "GET http://svc.test/cs/sendinfo.asp?a=fistrun&hs=WD-1234&v=0.9.916"), 1u);
    EXPECT_EQ(Count(run.journal, "OPTIONS"), 1u);
    // With the service offline the window starts hidden and isOnline is false, even without -bg.
    EXPECT_EQ(Count(run.journal, "WINDOW hidden"), 1u);
    EXPECT_FALSE(run.state.isOnline);
}

TEST(StartupSequenceTest, ASecondInstanceEndsBeforeTouchingAnything)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    rig.instance.another = true;

    const StartRun run = Start(rig, options, {"-bg"});

    EXPECT_EQ(run.outcome, StartupOutcome::AnotherInstanceRuns);
    // front() is evaluated only when the check fails, which means the journal has entries. Nothing
    // is probed, read or written here.
    EXPECT_TRUE(run.journal.empty()) << run.journal.front();
    EXPECT_FALSE(rig.mainWindow.seen);
}

TEST(StartupSequenceTest, AQuitDuringTheOptionsDialogEndsTheStartBeforeAnyWindow)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    options.choices.reset();  // the dialog is closed by the quit, not by OK
    // Reports a quit once the last journal entry is OPTIONS, that is, right after the dialog
    // returns.
    const auto quitAfterDialog = [&rig] { return !rig.journal.empty() && rig.journal.back() == "OPTIONS"; };

    const StartRun run = Start(rig, options, {}, quitAfterDialog);

    EXPECT_EQ(run.outcome, StartupOutcome::QuitBeforeWindow);
    EXPECT_EQ(run.journal.back(), "OPTIONS");
    EXPECT_FALSE(rig.mainWindow.seen);
    // Start-up stops right after the dialog, before the history read and the AppPath record, so
    // the installation is not recorded.
    EXPECT_EQ(rig.settings.ReadText(Setting::AppPath), "");
}

TEST(StartupSequenceTest, BrandingFileTextsReachTheMainWindow)
{
    LifecycleRig rig;
    FakeOptionsDialog options(rig);
    rig.settings.Write(Setting::AppPath, rig.programFolder);
    rig.files.files[rig.programFolder + "/config.ini"] = "[GLOBAL]\nTITLE=Brand\n";

    const StartRun run = Start(rig, options);

    // config.ini is read before anything else that is journalled, even the probe.
    EXPECT_EQ(run.journal.front(), "READ " + rig.programFolder + "/config.ini");
    ASSERT_TRUE(rig.mainWindow.seen);
    EXPECT_EQ(rig.mainWindow.seen->subtitle.caption, "Brand");
    // With TITLE alone, the address is left as the reader's False text.
    EXPECT_EQ(rig.mainWindow.seen->subtitle.url, "False");
}

}  // namespace
}  // namespace lexora
