#pragma once
// Text in the ANSI code page of the program's users, code page 936 (GBK). The
// program keeps UTF-8 inside and converts at the boundaries that carry that code
// page: HTTP text bodies, the history file and the branding file.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Code page 936 leads its two-byte characters with 0x81 to 0xFE. The bytes 0x80
// ("€") and 0xFF (unmapped) stand alone: read as a lead byte, they would swallow
// the character after them.
constexpr bool IsAnsiLeadByte(std::uint8_t byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

class AnsiCodec {
public:
    virtual ~AnsiCodec() = default;

    // One character of the code page: a lead byte with its trail byte. A pair the
    // code page does not map becomes "?", as the system does.
    virtual std::string DecodePair(std::uint8_t lead, std::uint8_t trail) const = 0;
    // A whole byte string; bytes the code page cannot map become "?".
    virtual std::string Decode(std::string_view ansi) const = 0;
    // UTF-8 to the code page; characters it has no code for become "?".
    virtual std::string Encode(std::string_view utf8) const = 0;
};

// How every code page backend walks through text, so that backends differ in their
// tables only. `character` converts the bytes of one character (one byte or a lead
// byte with its trail byte; one UTF-8 sequence, by its lead byte's length) and gives
// empty text when it cannot; each of those becomes "?", as does a lead byte at the end.
using CharacterConversion = std::function<std::string(std::string_view)>;
std::string DecodeAnsiText(std::string_view ansi, const CharacterConversion& character);
std::string EncodeAnsiText(std::string_view utf8, const CharacterConversion& character);

}  // namespace lexora
