/*
 * Tests the Linux side of program shortcuts. It covers turning a shortcut name into a launcher
 * file name, what confirming the options writes and creates, and which places can get a shortcut.
 * It also covers the desktop entry text written for a program folder and finding the desktop
 * folder in the user-dirs file. LifecycleRig records setting writes and shortcut saves in one
 * journal, so tests compare whole sequences of steps.
 */
#include "../lifecycle/LifecycleRig.h"
#include "linux/DesktopLauncherWriter.h"
#include "linux/XdgShellFolders.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

using testing::Journal;
using testing::LifecycleRig;

TEST(ShortcutPathTest, WindowsNamesBecomeLauncherNames)
{
    // A .lnk ending in any case is replaced, and a name with no ending gets the new one. A name
    // already ending in the target extension, whatever its case, is left as it is. A .lnk that is
    // not at the very end counts as no ending.
    const std::pair<std::string, std::string> cases[] = {
        {"/d/Lexora桌面版.lnk", "/d/Lexora桌面版.desktop"},
        {"/d/Lexora桌面版.LNK", "/d/Lexora桌面版.desktop"},
        {"/d/Lexora桌面版", "/d/Lexora桌面版.desktop"},
        {"/d/Lexora桌面版.desktop", "/d/Lexora桌面版.desktop"},
        {"/d/Lexora桌面版.Desktop", "/d/Lexora桌面版.Desktop"},
        {"/d/a.lnk.txt", "/d/a.lnk.txt.desktop"},
        {"/d/.lnk", "/d/.desktop"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(ShortcutPath(path, ".desktop"), expected) << path;
    }
    // Asked for .lnk, a name without an ending gets it, and a mixed-case .Lnk is kept as it is.
    EXPECT_EQ(ShortcutPath("C:\\x\\a", ".lnk"), "C:\\x\\a.lnk");
    EXPECT_EQ(ShortcutPath("C:\\x\\a.Lnk", ".lnk"), "C:\\x\\a.Lnk");
}

TEST(OptionsConfirmTest, ClearedBoxesWriteOnlyAutoStartAndAutoPlay)
{
    LifecycleRig rig;
    rig.settings.Write(Setting::DesktopLnk, 1);
    rig.settings.Write(Setting::AutostartEntry, std::string("/old/lexoradict -bg"));
    // The journal is cleared so that only ConfirmOptions' own writes are compared.
    rig.journal.clear();

    ConfirmOptions({false, false, false, false, false}, rig.settings, rig.shortcuts,
                   ProgramLocationIn(rig.programFolder), rig.catalogue.BaseUrl());

    // With every box cleared, only AutoStart=0 and AutoPlay=1 are written, and the earlier desktop
    // flag and autostart entry stay as stored.
    EXPECT_EQ(rig.journal, (Journal{"SET AutoStart=0", "SET AutoPlay=1"}));
    EXPECT_EQ(rig.settings.ReadInteger(Setting::DesktopLnk), 1);
    EXPECT_EQ(rig.settings.ReadText(Setting::AutostartEntry), "/old/lexoradict -bg");
}

TEST(OptionsConfirmTest, OneBoxRunsItsStepOnly)
{
    LifecycleRig rig;
    OptionChoices choices{false, false, true, false, false};

    ConfirmOptions(choices, rig.settings, rig.shortcuts, ProgramLocationIn(rig.programFolder),
                   rig.catalogue.BaseUrl());

    // The third box alone records StartMenuLnk=1 and saves one launcher in the applications
    // folder. It then writes the same two settings as when no box is ticked.
    EXPECT_EQ(rig.journal, (Journal{"SET StartMenuLnk=1",
                                    "SHORTCUT /home/u/.local/share/applications/Lexora桌面版.desktop",
                                    "SET AutoStart=0", "SET AutoPlay=1"}));
}

TEST(ProgramShortcutsTest, APlaceWithoutAFolderGetsNoShortcut)
{
    LifecycleRig rig;
    rig.folders.desktop.clear();
    // Make answers -1 for a place whose folder is empty and saves nothing. Once a folder is set it
    // answers 0 and saves a .desktop file in that folder.
    EXPECT_EQ(rig.shortcuts.Make(ShortcutPlace::Desktop), -1);
    EXPECT_EQ(rig.shortcuts.Make(ShortcutPlace::QuickLaunch), -1);
    EXPECT_TRUE(rig.writer.saved.empty());

    rig.folders.quickLaunch = "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
    EXPECT_EQ(rig.shortcuts.Make(ShortcutPlace::QuickLaunch), 0);
    EXPECT_EQ(rig.writer.saved.back().path, rig.folders.quickLaunch + "/Lexora桌面版.desktop");
}

TEST(LauncherTextTest, FieldsAreEscapedSoTheLauncherStartsTheProgram)
{
    // Exec is left bare for a plain path. It is quoted once the path holds a blank, quote, dollar,
    // backslash or backtick, and inside the quotes those characters get a backslash. Every
    // backslash is then doubled again because the entry's values use backslash escapes, which is
    // also why Path shows a doubled backslash. A percent sign is written as %%.
    const struct {
        std::string folder;
        std::string exec;
        std::string path;
    } cases[] = {
        {"/opt/lexora", "/opt/lexora/lexoradict", "/opt/lexora"},
        {"/home/u/my apps", "\"/home/u/my apps/lexoradict\"", "/home/u/my apps"},
        {"/home/u/词典 桌面", "\"/home/u/词典 桌面/lexoradict\"", "/home/u/词典 桌面"},
        {"/home/u/it's", "\"/home/u/it's/lexoradict\"", "/home/u/it's"},
        {"/home/u/say \"hi\"", "\"/home/u/say \\\\\"hi\\\\\"/lexoradict\"", "/home/u/say \"hi\""},
        {"/home/u/100%", "/usr/bin/env /home/u/100%%/lexoradict", "/home/u/100%"},
        {"/home/u/$HOME", "\"/home/u/\\\\$HOME/lexoradict\"", "/home/u/$HOME"},
        {"/home/u/back\\slash", "\"/home/u/back\\\\\\\\slash/lexoradict\"", "/home/u/back\\\\slash"},
        {"/home/u/`cmd`", "\"/home/u/\\\\`cmd\\\\`/lexoradict\"", "/home/u/`cmd`"},
        {"/home/u/ lead", "\"/home/u/ lead/lexoradict\"", "/home/u/ lead"},
    };
    for (const auto& c : cases) {
        const ProgramLocation location = ProgramLocationIn(c.folder);
        const ShortcutFile shortcut{"/d/Lexora桌面版.desktop", location.program, location.folder, "", 1, "",
                                    "快捷方便查单词，随时随意背单词！"};
        EXPECT_EQ(LauncherText(shortcut, c.folder + "/lexoradict.png"),
                  "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=Lexora桌面版\n"
                  "Comment=快捷方便查单词，随时随意背单词！\n"
                  "Exec=" + c.exec + "\n"
                  "Path=" + c.path + "\n"
                  "Icon=" + c.path + "/lexoradict.png\n"
                  "Terminal=false\n")
            << c.folder;
    }
    // A newline in the folder cannot be written into a single entry line, so LauncherText gives no
    // text.
    const ShortcutFile broken{"/d/x.desktop", "/home/u/a\nb/lexoradict", "/home/u/a\nb", "", 1, "", ""};
    EXPECT_EQ(LauncherText(broken, ""), std::nullopt);
}

TEST(UserDirsTest, DesktopFolderComesFromTheUserDirsFile)
{
    // $HOME counts only when it stands alone or before a slash, and an absolute path loses its
    // trailing slash. Escaped quotes are unescaped. An unquoted, relative or unclosed value, or no
    // desktop line at all, gives no folder.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
        {"# comment\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n", "/home/u/桌面"},
        {"XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME/my \\\"desk\\\"\"\n", "/home/u/my \"desk\""},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "/home/u"},
        {"XDG_DESKTOP_DIR=\"$HOMEdesk\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", std::nullopt},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", std::nullopt},
        {"XDG_DESKTOP_DIR=\"$HOME/unclosed\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(DesktopFolderFromUserDirs(text, "/home/u"), expected) << text;
    }
}

}  // namespace
}  // namespace lexora
