#pragma once
// Program shortcuts as freedesktop launchers ("<name>.desktop"):
//
//   [Desktop Entry]
//   Type=Application
//   Name=Lexora桌面版                      the file's name without ".desktop"
//   Comment=快捷方便查单词，随时随意背单词！  the shortcut's description
//   Exec="/home/u/my apps/lexoradict"       the target, quoted as Exec requires
//                                           (through /usr/bin/env when it holds "%")
//   Path=/home/u/my apps                    the working folder
//   Icon=/home/u/my apps/lexoradict.png     the icon given, else the program's own
//   Terminal=false
//
// A window style other than normal and a hot key have no launcher field; they are
// left out. Files are replaced atomically (never a second copy) with mode 0755:
// desktops start only launchers that are executable.

#include "shell/Shortcut.h"

#include <functional>
#include <optional>
#include <string>

namespace lexora {

// The launcher text; nullopt when the target is empty or a field holds a control
// character that the format cannot carry.
std::optional<std::string> LauncherText(const ShortcutFile& shortcut, const std::string& programIcon);

class DesktopLauncherWriter final : public ShortcutWriter {
public:
    // `programIcon`: the icon file of the program, used when a shortcut names none.
    // `afterWrite`: called with each launcher written (for example to mark it
    // trusted for the desktop); may be empty.
    explicit DesktopLauncherWriter(std::string programIcon,
                                   std::function<void(const std::string& path)> afterWrite = {});

    std::string_view Extension() const override { return ".desktop"; }
    // Creates a missing folder (and its parents). 0 on success, else the errno met.
    int Save(const ShortcutFile& shortcut, bool overwrite) override;

private:
    std::string programIcon_;
    std::function<void(const std::string&)> afterWrite_;
};

// Asks GIO (the "gio" program, when it is installed) to mark a desktop launcher as
// trusted, which GNOME's desktop requires before it starts one. Waits at most two
// seconds; every failure is ignored.
void MarkLauncherTrusted(const std::string& path);

}  // namespace lexora
