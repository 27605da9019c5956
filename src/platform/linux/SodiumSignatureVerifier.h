#pragma once

#include "updater/UpdaterPorts.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lexora {

using SigningPublicKey = std::array<std::uint8_t, 32>;

// 64 hex digits (surrounding white space allowed), the form of the public key
// file that `lexora-server keygen` writes; nullopt for anything else.
std::optional<SigningPublicKey> ParsePublicKeyHex(std::string_view text);

// Ed25519 (libsodium) detached signatures: 64 raw bytes over the whole file;
// SHA-256 digests (libsodium).
class SodiumSignatureVerifier final : public SignatureVerifier {
public:
    explicit SodiumSignatureVerifier(const SigningPublicKey& publicKey);

    std::optional<std::string> ReadSigned(const std::string& filePath, const std::string& signaturePath,
                                          std::size_t maxBytes) const override;
    std::optional<FileDigest> Digest(const std::string& filePath) const override;

private:
    SigningPublicKey publicKey_;
};

}  // namespace lexora
