/*
 * Finds the desktop, programs-menu and application-data folders on a freedesktop system. Only the
 * desktop needs a file: the XDG_DESKTOP_DIR line of user-dirs.dirs in the config folder, parsed by
 * DesktopFolderFromUserDirs. The other two folders come straight from XdgBaseFolder and the
 * environment lookup held at construction.
 */
#include "linux/XdgShellFolders.h"

#include "linux/PosixFileSystem.h"
#include "linux/SettingsStack.h"

namespace lexora {
namespace {

// Only the first 64 KiB of user-dirs.dirs are read and parsed.
constexpr std::size_t kUserDirsReadLimit = 64 * 1024;

std::string WithoutTrailingSlashes(std::string folder)
{
    // The size() > 1 test keeps a lone "/" as the root, so "/home/u//" becomes "/home/u" but "/"
    // stays "/".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// The text between double quotes with its backslash escapes undone; nullopt when
// the closing quote is missing.
std::optional<std::string> Unquote(std::string_view value)
{
    if (value.empty() || value.front() != '"') {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '"') {
            return text;
        }
        // A backslash takes the next character literally, so \" adds a quote without ending the
        // text. A backslash as the last character leaves no closing quote, which gives nullopt.
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
        }
        text += value[i];
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DesktopFolderFromUserDirs(std::string_view text, const std::string& home)
{
    constexpr std::string_view kName = "XDG_DESKTOP_DIR=";
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        // On the last line find gives npos, which min turns into size(). Start then passes size()
        // and the loop ends.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(kName)) {
            continue;
        }
        const std::optional<std::string> value = Unquote(line.substr(kName.size()));
        if (!value) {
            continue;
        }
        // $HOME must stand alone or be followed by '/'. With home "/home/u", "$HOME/Desk/" gives
        // "/home/u/Desk", while "$HOMEX" is skipped. Each accepted line replaces found, so the
        // last one wins.
        if (value->starts_with("$HOME") && (value->size() == 5 || (*value)[5] == '/')) {
            found = WithoutTrailingSlashes(home + value->substr(5));
        } else if (value->starts_with('/')) {
            found = WithoutTrailingSlashes(*value);
        }
    }
    // Empty only when home is empty and the value is bare "$HOME"; that is taken as the root.
    if (found && found->empty()) {
        found = "/";
    }
    return found;
}

XdgShellFolders::XdgShellFolders(EnvironmentLookup environment) : environment_(std::move(environment)) {}

std::string XdgShellFolders::GetSpecialFolderPath(SpecialFolder folder) const
{
    switch (folder) {
    case SpecialFolder::Desktop: {
        const std::string home = HomeFolder(environment_);
        const std::string userDirs = XdgBaseFolder(environment_, "XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs";
        const std::optional<std::string> text = PosixFileSystem().ReadFileStart(userDirs, kUserDirsReadLimit);
        if (text) {
            if (std::optional<std::string> desktop = DesktopFolderFromUserDirs(*text, home)) {
                return *desktop;
            }
        }
        // A missing or unreadable file, or no usable XDG_DESKTOP_DIR line, falls back to
        // ~/Desktop.
        return home + "/Desktop";
    }
    case SpecialFolder::Programs:
        return XdgBaseFolder(environment_, "XDG_DATA_HOME", ".local/share") + "/applications";
    case SpecialFolder::AppData:
        return XdgBaseFolder(environment_, "XDG_CONFIG_HOME", ".config");
    }
    return {};
}

}  // namespace lexora
