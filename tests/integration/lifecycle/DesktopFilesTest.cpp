// Launchers, shell folders and the branding file on real files in a temporary
// home, with the XDG variables pointing there.

#include "ProcessTestSupport.h"
#include "TemporaryFolder.h"
#include "lifecycle/Branding.h"
#include "linux/AutostartProjection.h"
#include "linux/DesktopLauncherWriter.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/PosixFileSystem.h"
#include "linux/SettingsStack.h"
#include "linux/XdgShellFolders.h"
#include "settings/SettingsTable.h"
#include "shell/OptionsConfirm.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace lexora {
namespace {

namespace fs = std::filesystem;

using lexora::testing::ReadAll;
using lexora::testing::WriteAll;

// Collects the names of the folder's direct entries and sorts them, because directory_iterator
// gives no fixed order; the tests compare the result to exact vectors, so a second launcher or a
// leftover temporary file shows up as a mismatch.
std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test works under its own folder in /tmp, with a home inside it, and the code under test
// sees only the three variables in variables_, never the real environment.
class DesktopFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array rather
        // than a string literal.
        char pattern[] = "/tmp/lexora-desktop-XXXXXX";
        root_ = ::mkdtemp(pattern);
        home_ = root_ / "home";
        fs::create_directories(home_ / "config");
        variables_ = {{"HOME", home_.string()},
                      {"XDG_CONFIG_HOME", (home_ / "config").string()},
                      {"XDG_DATA_HOME", (home_ / "data").string()}};
        // Points the desktop at $HOME/桌面, so the tests see both the $HOME expansion and a
        // non-ASCII folder name come through as home_/桌面.
        WriteAll(home_ / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    // The lambda reads variables_ on every call instead of copying it, so a variable erased later
    // is already gone for an XdgShellFolders built earlier; the fallback checks at the end of the
    // first test rely on this.
    EnvironmentLookup Environment() const
    {
        return [this](const std::string& name) -> std::optional<std::string> {
            const auto found = variables_.find(name);
            return found == variables_.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    }

    // A stand-in program that records where and how it was started.
    fs::path InstallProgram(const std::string& folderName)
    {
        const fs::path folder = root_ / "apps" / folderName;
        fs::create_directories(folder);
        // Written whole, then renamed: a reader never sees half of it.
        const std::string started = (root_ / "started").string();
        // The script records its working directory and its argument count; started with no
        // arguments from apps/old, it writes "<root>/apps/old\n0\n".
        WriteAll(folder / "lexoradict",
                 "#!/bin/sh\n{ pwd; echo \"$#\"; } > \"" + started + ".tmp\" && mv \"" + started + ".tmp\" \"" + started + "\"\n");
        // Marked executable so that a launcher can run the script directly through its #! line.
        fs::permissions(folder / "lexoradict", fs::perms(0755));
        return folder;
    }

    fs::path root_;
    fs::path home_;
    std::map<std::string, std::string> variables_;
};

TEST_F(DesktopFilesTest, ShellFoldersFollowTheXdgConfiguration)
{
    XdgShellFolders folders(Environment());
    EXPECT_EQ(folders.GetSpecialFolderPath(SpecialFolder::Desktop), (home_ / "桌面").string());
    EXPECT_EQ(folders.GetSpecialFolderPath(SpecialFolder::Programs), (home_ / "data/applications").string());
    EXPECT_EQ(folders.GetSpecialFolderPath(SpecialFolder::AppData), (home_ / "config").string());
    EXPECT_EQ(folders.QuickLaunchFolder(), "");

    // With user-dirs.dirs gone the desktop falls back to $HOME/Desktop, and without XDG_DATA_HOME
    // the menu folder falls back to $HOME/.local/share/applications.
    fs::remove(home_ / "config/user-dirs.dirs");
    variables_.erase("XDG_DATA_HOME");
    EXPECT_EQ(folders.GetSpecialFolderPath(SpecialFolder::Desktop), (home_ / "Desktop").string());
    EXPECT_EQ(folders.GetSpecialFolderPath(SpecialFolder::Programs), (home_ / ".local/share/applications").string());
}

TEST_F(DesktopFilesTest, OkWritesLaunchersThatReplaceTheirOldSelves)
{
    const fs::path program = InstallProgram("old");
    XdgShellFolders folders(Environment());
    DesktopLauncherWriter writer((program / "lexoradict.png").string());
    ProgramShortcuts shortcuts(folders, writer, ProgramLocationIn(program.string()));

    // The second pass must overwrite the launchers from the first; the folder listings below prove
    // that each folder still holds exactly one file.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(shortcuts.Make(ShortcutPlace::Desktop), 0);
        EXPECT_EQ(shortcuts.Make(ShortcutPlace::StartMenu), 0);
    }
    const fs::path desktop = home_ / "桌面/Lexora桌面版.desktop";
    const fs::path menu = home_ / "data/applications/Lexora桌面版.desktop";
    EXPECT_EQ(Names(home_ / "桌面"), std::vector<std::string>{"Lexora桌面版.desktop"});
    EXPECT_EQ(Names(home_ / "data/applications"), std::vector<std::string>{"Lexora桌面版.desktop"});
    for (const fs::path& launcher : {desktop, menu}) {
        struct stat info {};
        ASSERT_EQ(::stat(launcher.c_str(), &info), 0);
        // Masking with 07777 drops the file-type bits, so the permission bits are compared exactly
        // to 0755.
        EXPECT_EQ(info.st_mode & 07777, 0755u) << launcher;
        EXPECT_NE(ReadAll(launcher).find("Exec=" + program.string() + "/lexoradict\n"), std::string::npos);
    }

    // The program moves: the launchers follow, still one each.
    const fs::path moved = InstallProgram("new");
    // The same folders and writer are reused, and only the program's location changes, so the
    // launcher is replaced under its old name.
    ProgramShortcuts movedShortcuts(folders, writer, ProgramLocationIn(moved.string()));
    EXPECT_EQ(movedShortcuts.Make(ShortcutPlace::Desktop), 0);
    EXPECT_EQ(Names(home_ / "桌面"), std::vector<std::string>{"Lexora桌面版.desktop"});
    EXPECT_NE(ReadAll(desktop).find("Path=" + moved.string() + "\n"), std::string::npos);
}

TEST_F(DesktopFilesTest, AnUnwritableFolderLosesOnlyItsOwnLauncher)
{
    const fs::path program = InstallProgram("p");
    // A plain file where the desktop folder should be makes the desktop launcher fail; the checks
    // below show that the file is left untouched and the other launchers and settings are still
    // written.
    WriteAll(home_ / "桌面", "a file where the desktop folder should be");
    XdgShellFolders folders(Environment());
    DesktopLauncherWriter writer("");
    ProgramShortcuts shortcuts(folders, writer, ProgramLocationIn(program.string()));
    const EnvironmentLookup environment = Environment();
    // The settings backend is picked from the same environment, so everything written lands under
    // the temporary home.
    std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(SettingsLocationsFrom(environment));
    clsRegistry registry(*backend, environment);
    ProgramSettings settings(registry);

    ConfirmOptions({}, settings, shortcuts, ProgramLocationIn(program.string()), "http://svc.test/");

    EXPECT_TRUE(fs::is_regular_file(home_ / "桌面"));
    EXPECT_TRUE(fs::exists(home_ / "data/applications/Lexora桌面版.desktop"));
    EXPECT_EQ(settings.ReadInteger(Setting::DesktopLnk), 1);
    EXPECT_EQ(settings.ReadInteger(Setting::StartMenuLnk), 1);
    EXPECT_EQ(settings.ReadInteger(Setting::QuickLaunchLnk), 1);
    EXPECT_EQ(settings.ReadInteger(Setting::AutoStart), 1);
    EXPECT_EQ(settings.ReadInteger(Setting::AutoPlay), 1);
    EXPECT_EQ(settings.ReadText(Setting::StartPage), "http://svc.test/");
    EXPECT_TRUE(fs::exists(home_ / "config/autostart/lexoradict.desktop"));
}

// Every launcher written for a folder with an awkward name starts the program, in
// its folder, with no arguments, when a real desktop launcher (GIO's) opens it.
TEST_F(DesktopFilesTest, LaunchersStartTheProgramWhateverItsFolderIsCalled)
{
    // Without gio there is no real desktop launcher to open the file, so the test is skipped
    // rather than failed.
    if (::access("/usr/bin/gio", X_OK) != 0) {
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    }
    // Each name holds a character that needs escaping in a launcher's Exec or Path line: spaces,
    // non-ASCII text, quotes, the percent sign that starts field codes, a dollar sign, a
    // backslash, a backtick and shell separators.
    const std::string names[] = {"my apps", "词典 桌面", "it's", "say \"hi\"", "100%", "$HOME", "back\\slash",
                                 "`date`", "a;b&c|d"};
    XdgShellFolders folders(Environment());
    for (const std::string& name : names) {
        const fs::path program = InstallProgram(name);
        DesktopLauncherWriter writer("");
        ProgramShortcuts shortcuts(folders, writer, ProgramLocationIn(program.string()));
        ASSERT_EQ(shortcuts.Make(ShortcutPlace::StartMenu), 0) << name;
        // Removing the old record first means the wait below can only be ended by this launch.
        fs::remove(root_ / "started");

        testing::Child gio = testing::StartChild(
            {"/usr/bin/gio", "launch", (home_ / "data/applications/Lexora桌面版.desktop").string()});
        EXPECT_EQ(testing::WaitForExit(gio), 0) << name;
        // gio may return before the program has run; polling for up to 500 × 10 ms, about 5 s,
        // allows for that, and the script's rename means the file only appears when it is
        // complete.
        for (int waited = 0; waited < 500 && !fs::exists(root_ / "started"); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Expects the program's own folder as the working directory and 0 arguments.
        EXPECT_EQ(ReadAll(root_ / "started"), program.string() + "\n0\n") << name;

        // The autostart entry of the same program starts it with "-bg".
        const std::optional<std::string> entry = AutostartEntryText((program / "lexoradict").string() + " -bg");
        ASSERT_TRUE(entry) << name;
        WriteAll(root_ / "autostart.desktop", *entry);
        fs::remove(root_ / "started");
        testing::Child autostart =
            testing::StartChild({"/usr/bin/gio", "launch", (root_ / "autostart.desktop").string()});
        EXPECT_EQ(testing::WaitForExit(autostart), 0) << name;
        for (int waited = 0; waited < 500 && !fs::exists(root_ / "started"); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string record = ReadAll(root_ / "started");
        // Only the argument count is checked here: exactly one argument, "-bg", gives a record
        // ending in "\n1\n".
        EXPECT_TRUE(record.ends_with("\n1\n")) << name << ": " << record;
    }
}

TEST_F(DesktopFilesTest, BrandingFileThatIsNoPlainFileCountsAsAbsent)
{
    const IconvAnsiCodec codec;
    const PosixFileSystem files;
    const fs::path folder = root_ / "program";
    const fs::path ini = folder / "config.ini";
    fs::create_directories(folder);
    const std::string builtIn = "http://svc.test/";
    // The caption is read again on each call, so every kind of config.ini set up below is judged
    // on its own.
    const auto caption = [&] { return ReadSubtitle(files, codec, folder.string(), builtIn).caption; };

    EXPECT_EQ(caption(), kBuiltInSubtitleCaption);
    // A folder, a named pipe and a link to a character device all stand at config.ini's path, and
    // each must fall back to the built-in caption.
    fs::create_directory(ini);
    EXPECT_EQ(caption(), kBuiltInSubtitleCaption);
    fs::remove(ini);
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);  // never opened for a writer: no wait
    EXPECT_EQ(caption(), kBuiltInSubtitleCaption);
    fs::remove(ini);
    // /dev/zero would yield zeros without end if read; being no plain file, it counts as absent.
    fs::create_symlink("/dev/zero", ini);
    EXPECT_EQ(caption(), kBuiltInSubtitleCaption);
    fs::remove(ini);

    WriteAll(root_ / "elsewhere.ini", "[GLOBAL]\nTITLE=linked\n");
    fs::create_symlink(root_ / "elsewhere.ini", ini);  // a link to a plain file is that file
    EXPECT_EQ(caption(), "linked");
    fs::remove(ini);

    // The TITLE line comes first, so it stays readable when the file is grown with zeros after it.
    WriteAll(ini, "[GLOBAL]\nTITLE=sparse\n");
    fs::resize_file(ini, 4ull << 30);  // 4 GiB of zeros after the text: only the start is read
    EXPECT_EQ(caption(), "sparse");
}

}  // namespace
}  // namespace lexora
