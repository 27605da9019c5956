/*
 * Builds the program's location from its folder and writes its shortcut in one shell place at a
 * time. The folder for each place comes from ShellFolders, and the file goes out through the
 * ShortcutWriter. ProgramShortcuts keeps references to both, so they must outlive it.
 */
#include "shell/ProgramShortcut.h"

namespace lexora {

ProgramLocation ProgramLocationIn(std::string folder)
{
    // The parts are joined with "/" on every platform: a folder "/opt/lexora" gives
    // "/opt/lexora/lexoradict".
    std::string program = folder + "/" + std::string(kProgramFileName);
    return {std::move(folder), std::move(program)};
}

ProgramShortcuts::ProgramShortcuts(const ShellFolders& folders, ShortcutWriter& writer, ProgramLocation location)
    : folders_(folders), writer_(writer), location_(std::move(location))
{
}

std::string ProgramShortcuts::PathIn(ShortcutPlace place) const
{
    std::string folder;
    switch (place) {
    case ShortcutPlace::Desktop:
        folder = folders_.GetSpecialFolderPath(SpecialFolder::Desktop);
        break;
    case ShortcutPlace::StartMenu:
        folder = folders_.GetSpecialFolderPath(SpecialFolder::Programs);
        break;
    case ShortcutPlace::QuickLaunch:
        folder = folders_.QuickLaunchFolder();
        break;
    }
    // An unnamed folder would put the shortcut at the root of the file system.
    if (folder.empty()) {
        return {};
    }
    return folder + "/" + std::string(kShortcutName) + ".lnk";
}

int ProgramShortcuts::Make(ShortcutPlace place)
{
    const std::string path = PathIn(place);
    if (path.empty()) {
        return -1;
    }
    // The arguments follow MakeShortcut's order: no hotkey, window style 1 (normal), an empty icon
    // location so the target's own icon is used, and overwrite true so that a second Make replaces
    // the file.
    return MakeShortcut(writer_, path, location_.program, location_.folder, "", 1, "",
                        std::string(kShortcutDescription), true);
}

}  // namespace lexora
