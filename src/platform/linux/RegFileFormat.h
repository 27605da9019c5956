#pragma once
// The text form of one settings hive, in the spirit of regedit's and Wine's .reg
// files:
//
//   LEXORA REGISTRY Version 1
//   ;; HKEY_CURRENT_USER
//
//   [Software\\Norvex\\LexoraDict]
//   "AppPath"="/home/u/app"
//   "Width"=dword:00001dc4
//   "Path"=str(2):"%HOME%/bin"
//   "List"=str(7):"a\0b"
//   "Blob"=hex:01,02,ff
//   "Other"=hex(5):00,00,1d,c4
//
// Text is UTF-8. Inside quotes \\, \", \0, \n, \r, \t and \xHH (exactly two hex
// digits, used for other control bytes and bytes that are not UTF-8) are escapes,
// so every byte survives. A string form is used only where it gives back the very
// bytes stored (text types ending in their NULs, four-byte dwords); anything else
// is written as hex(type). Long hex lines continue after a trailing backslash.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

struct RegFileValue {
    std::string name;  // as first written; compared without regard to case
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct RegFileKey {
    std::string name;  // full path below the hive, e.g. Software\Norvex\LexoraDict
    std::vector<RegFileValue> values;
};

// Keys and values in the order they were first written.
struct RegFileHive {
    std::vector<RegFileKey> keys;

    RegFileKey* FindKey(std::string_view name);
    RegFileValue* FindValue(std::string_view key, std::string_view name);
    // Sets the value, creating the key; an existing key or value keeps its spelling.
    void SetValue(std::string_view key, std::string_view name, std::uint32_t type, std::vector<std::uint8_t> data);
    // False when the key or the value is absent.
    bool DeleteValue(std::string_view key, std::string_view name);
};

inline constexpr std::string_view kRegFileHeader = "LEXORA REGISTRY Version 1";

// `hiveName` goes into a comment line only.
std::string FormatRegFile(const RegFileHive& hive, std::string_view hiveName);
// nullopt when the text is not a complete, well-formed hive file.
std::optional<RegFileHive> ParseRegFile(std::string_view text);

}  // namespace lexora
