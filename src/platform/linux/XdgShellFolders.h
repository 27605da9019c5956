#pragma once
// The shell folders on a freedesktop desktop:
//   desktop         XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop
//   programs menu   $XDG_DATA_HOME/applications (~/.local/share/applications)
//   application data  $XDG_CONFIG_HOME (~/.config)
//   quick launch    none: no freedesktop place holds launchers that a panel shows
//                   by itself (panels and docks keep their favourites in their own
//                   settings), so a file there would show nowhere.

#include "settings/Registry.h"
#include "shell/Shortcut.h"

#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// XDG_DESKTOP_DIR from the text of a user-dirs.dirs file: "$HOME/..." (with `home`
// put in) or an absolute path, in double quotes, with \ escapes; nullopt when the
// line is missing or has another form.
std::optional<std::string> DesktopFolderFromUserDirs(std::string_view text, const std::string& home);

class XdgShellFolders final : public ShellFolders {
public:
    explicit XdgShellFolders(EnvironmentLookup environment);

    std::string GetSpecialFolderPath(SpecialFolder folder) const override;
    std::string QuickLaunchFolder() const override { return {}; }

private:
    EnvironmentLookup environment_;
};

}  // namespace lexora
