#pragma once

#include "updater/SigningKey.h"
#include "updater/UpdaterPorts.h"

namespace lexora {

// Ed25519 detached signatures (libsodium, built for Windows from the source that
// the Linux build's library comes from): 64 raw bytes over the whole file; SHA-256
// digests (libsodium). Files are read through no reparse point.
class WindowsSignatureVerifier final : public SignatureVerifier {
public:
    explicit WindowsSignatureVerifier(const SigningPublicKey& publicKey);

    std::optional<std::string> ReadSigned(const std::string& filePath, const std::string& signaturePath,
                                          std::size_t maxBytes) const override;
    std::optional<FileDigest> Digest(const std::string& filePath) const override;

private:
    SigningPublicKey publicKey_;
};

}  // namespace lexora
