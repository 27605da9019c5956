#pragma once

#include "updater/SigningKey.h"
#include "updater/UpdaterPorts.h"

namespace lexora {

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
