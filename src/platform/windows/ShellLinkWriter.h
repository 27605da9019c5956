#pragma once
// Program shortcuts as shell links (".lnk") through IShellLinkW and IPersistFile:
// target, working folder, description, window style (1 normal, 3 maximised,
// 7 minimised) and icon ("file" or "file,index", as WScript.Shell takes it; empty:
// the target's own). A hot key of WScript.Shell's form ("CTRL+ALT+L") is set with
// the link's hot key. A missing folder is created; a link is written under a
// temporary name beside its place and moved over it, so a replacement is never a
// second copy and never half a file.

#include "shell/Shortcut.h"

#include <optional>
#include <string_view>

namespace lexora {

class ShellLinkWriter final : public ShortcutWriter {
public:
    std::string_view Extension() const override { return ".lnk"; }
    // 0 on success, else the system's error number (ERROR_FILE_EXISTS when the
    // file is there and `overwrite` is false).
    int Save(const ShortcutFile& shortcut, bool overwrite) override;
};

// The link's hot-key word for a text such as "CTRL+SHIFT+F5" or "Alt+Q": the
// virtual key in the low byte, HOTKEYF_* in the high byte; 0 for an empty text,
// nullopt for one that names no key.
std::optional<unsigned short> ShellLinkHotKey(std::string_view text);

}  // namespace lexora
