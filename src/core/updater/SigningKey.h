#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lexora {

// The Ed25519 public key that signs published program files.
using SigningPublicKey = std::array<std::uint8_t, 32>;

// 64 hex digits (surrounding white space allowed), the form of the public key
// file that `lexora-server keygen` writes; nullopt for anything else.
std::optional<SigningPublicKey> ParsePublicKeyHex(std::string_view text);

}  // namespace lexora
