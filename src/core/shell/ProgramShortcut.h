#pragma once
// The one shortcut the program makes of itself, in up to three places.

#include "shell/Shortcut.h"

#include <string>
#include <string_view>

namespace lexora {

// The main program's file in its folder ("lexoradict.exe" on Windows).
inline constexpr std::string_view kProgramFileName = "lexoradict";
inline constexpr std::string_view kShortcutName = "Lexora桌面版";
inline constexpr std::string_view kShortcutDescription = "快捷方便查单词，随时随意背单词！";

// The program's folder (no trailing separator) and the program file in it.
struct ProgramLocation {
    std::string folder;
    std::string program;
};
ProgramLocation ProgramLocationIn(std::string folder);

enum class ShortcutPlace { Desktop, StartMenu, QuickLaunch };

class ProgramShortcuts {
public:
    ProgramShortcuts(const ShellFolders& folders, ShortcutWriter& writer, ProgramLocation location);

    // The shortcut's path in `place` with the Windows name "Lexora桌面版.lnk" (the
    // writer gives it its own extension); empty text when the place has no folder.
    std::string PathIn(ShortcutPlace place) const;
    // Writes the shortcut in `place`, replacing one of the same name: target the
    // program, working folder its folder, normal window, the program's own icon,
    // the description. A place without a folder gets none (there is no sensible
    // place for it). Returns MakeShortcut's number, -1 when there was no folder.
    int Make(ShortcutPlace place);

private:
    const ShellFolders& folders_;
    ShortcutWriter& writer_;
    ProgramLocation location_;
};

}  // namespace lexora
