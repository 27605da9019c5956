#pragma once

#include "base/TextCodec.h"

namespace lexora {

// Code page 936 through the system's own tables (MultiByteToWideChar and
// WideCharToMultiByte with code page 936 named, whatever the system's ANSI code
// page). Results as the Linux iconv backend's: a byte or pair the code page does
// not map, and a character it has no code for, become "?" (the conversions refuse
// them instead of guessing: MB_ERR_INVALID_CHARS, WC_NO_BEST_FIT_CHARS).
class WindowsAnsiCodec final : public AnsiCodec {
public:
    std::string DecodePair(std::uint8_t lead, std::uint8_t trail) const override;
    std::string Decode(std::string_view ansi) const override;
    std::string Encode(std::string_view utf8) const override;
};

}  // namespace lexora
