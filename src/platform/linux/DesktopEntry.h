#pragma once
// Pieces of freedesktop Desktop Entry files (the autostart entry and the program's
// launchers): values escaped as the format requires.

#include <string>
#include <string_view>

namespace lexora {

// A value of type string or localestring: backslash, newline, tab and carriage
// return escaped, and a leading blank written as "\s" so that readers keep it.
std::string DesktopStringValue(std::string_view text);

// One argument of an Exec value: quoted when it holds a character the format
// reserves, "%" doubled (field codes), then escaped once more as a string value,
// which readers undo before they undo the quoting.
std::string DesktopExecArgument(std::string_view argument);

// True when `text` holds a control character, which no Exec or Path value can carry.
bool HasControlCharacter(std::string_view text);

}  // namespace lexora
