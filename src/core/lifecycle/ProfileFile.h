#pragma once
// ReadIniString: one value of a profile (INI) file in code page 936, read the way
// the system's profile-file call reads it.

#include <cstddef>
#include <string>
#include <string_view>

namespace lexora {

class AnsiCodec;
class FileSystem;

// What the call gives for a missing file, section or key.
inline constexpr std::string_view kProfileDefault = "False";
// The call reads into 255 bytes, so a value keeps at most 254 bytes of the code page.
inline constexpr std::size_t kProfileValueLimit = 254;
// Only the start of a larger file is read: a branding file is a few lines, and a
// huge or endless file must not take the program's memory.
inline constexpr std::size_t kProfileReadLimit = 1024 * 1024;

// The value of `key` in `section` of `file`, as UTF-8:
// - section and key names match without regard to ASCII letter case; the first
//   section and the first key of that name count;
// - blanks and tabs around the value are removed, then one pair of matching quotes
//   (" or ') around it;
// - the value ends at a NUL byte and is cut to 254 bytes, never inside a character;
// - lines starting with ";" are comments; "\r\n", "\n" and "\r" end lines;
// - a file that starts with the UTF-8 byte order mark is read as UTF-8 (bytes that
//   are no UTF-8 read as "?"), any other as code page 936 (bytes it does not map
//   read as "?");
// - "False" when the file is missing, no regular file, unreadable, or has no such
//   section or key.
std::string ReadIniString(const FileSystem& files, const AnsiCodec& codec, std::string_view section,
                          std::string_view key, const std::string& file);

// The same on the bytes of a file already read.
std::string ReadIniStringFromBytes(const AnsiCodec& codec, std::string_view bytes, std::string_view section,
                                   std::string_view key);

}  // namespace lexora
