/*
 * Chooses the shortcut's file name for the writer's platform and packs MakeShortcut's arguments
 * into a ShortcutFile. The file format and the saving are left to ShortcutWriter.
 */
#include "shell/Shortcut.h"

#include "base/AsciiText.h"

namespace lexora {
namespace {

constexpr std::string_view kWindowsExtension = ".lnk";

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    // The size is checked first so that substr never starts past the end, and both sides are
    // lowered so that ".LNK" matches ".lnk".
    return text.size() >= ending.size() && AsciiLower(text.substr(text.size() - ending.size())) == AsciiLower(ending);
}

}  // namespace

std::string ShortcutPath(std::string_view path, std::string_view extension)
{
    if (EndsWithIgnoringCase(path, extension)) {
        return std::string(path);
    }
    // With ".desktop", "Desk/Lexora.LNK" loses its four-character ".LNK" and becomes
    // "Desk/Lexora.desktop", while "Desk/Lexora" simply gets the extension appended.
    if (EndsWithIgnoringCase(path, kWindowsExtension)) {
        path.remove_suffix(kWindowsExtension.size());
    }
    return std::string(path) + std::string(extension);
}

int MakeShortcut(ShortcutWriter& writer, std::string_view path, const std::string& target,
                 const std::string& workingFolder, const std::string& hotKey, std::int16_t windowStyle,
                 const std::string& iconLocation, const std::string& description, bool overwrite)
{
    const ShortcutFile shortcut{ShortcutPath(path, writer.Extension()), target, workingFolder, hotKey,
                                windowStyle, iconLocation, description};
    return writer.Save(shortcut, overwrite);
}

}  // namespace lexora
