#pragma once

#include "base/TextCodec.h"

namespace lexora {

// Code page 936 through glibc's iconv ("CP936").
class IconvAnsiCodec final : public AnsiCodec {
public:
    std::string DecodePair(std::uint8_t lead, std::uint8_t trail) const override;
    std::string Decode(std::string_view ansi) const override;
    std::string Encode(std::string_view utf8) const override;
};

}  // namespace lexora
