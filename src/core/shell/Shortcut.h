#pragma once
// MakeShortcut and GetSpecialFolderPath: program shortcuts in the shell's folders.
// The shell's shortcut format is the platform's (a ".lnk" file on Windows, a
// freedesktop ".desktop" launcher on Linux); the logic here only decides what a
// shortcut holds and where it goes.

#include <cstdint>
#include <string>
#include <string_view>

namespace lexora {

// The shell folders the program puts shortcuts into, numbered as the shell numbers them.
enum class SpecialFolder : int {
    Desktop = 0,   // CSIDL_DESKTOP
    Programs = 2,  // CSIDL_PROGRAMS
    AppData = 26,  // CSIDL_APPDATA
};

class ShellFolders {
public:
    virtual ~ShellFolders() = default;
    // The folder's path without a trailing separator, or empty text when the shell
    // cannot name it.
    virtual std::string GetSpecialFolderPath(SpecialFolder folder) const = 0;
    // Where quick-launch shortcuts go; empty text on a platform that has no such place.
    virtual std::string QuickLaunchFolder() const = 0;
};

// What a shortcut file holds.
struct ShortcutFile {
    std::string path;           // the file, with the platform's extension
    std::string target;         // the program it starts
    std::string workingFolder;  // empty: none
    std::string hotKey;         // empty: none
    std::int16_t windowStyle = 1;  // 1: normal window
    std::string iconLocation;   // empty: the target's own icon
    std::string description;    // empty: none
};

// Writes shortcut files in the platform's format.
class ShortcutWriter {
public:
    virtual ~ShortcutWriter() = default;
    // The extension of the platform's shortcut files (".lnk", ".desktop").
    virtual std::string_view Extension() const = 0;
    // Writes the file, replacing one of the same name when `overwrite` is true (a
    // replacement is never a second copy). 0 on success, else an error number.
    virtual int Save(const ShortcutFile& shortcut, bool overwrite) = 0;
};

// The shortcut's file name: a path ending in the platform's extension (any letter
// case) keeps its name; one ending in the Windows extension ".lnk" (any letter
// case) gets the platform's extension instead; any other gets it appended.
std::string ShortcutPath(std::string_view path, std::string_view extension);

// MakeShortcut: the number of the last error met, 0 when the shortcut was written.
int MakeShortcut(ShortcutWriter& writer, std::string_view path, const std::string& target,
                 const std::string& workingFolder, const std::string& hotKey, std::int16_t windowStyle,
                 const std::string& iconLocation, const std::string& description, bool overwrite);

}  // namespace lexora
