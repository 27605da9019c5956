/*
 * Reads files whose detached Ed25519 signature checks out against the held public key, and hashes
 * files with SHA-256, both through libsodium; each call gives nothing when SodiumReady reports
 * false.
 */
#include "linux/SodiumSignatureVerifier.h"

#include "common/SodiumChecks.h"
#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>

namespace lexora {

SodiumSignatureVerifier::SodiumSignatureVerifier(const SigningPublicKey& publicKey) : publicKey_(publicKey) {}

std::optional<std::string> SodiumSignatureVerifier::ReadSigned(const std::string& filePath,
                                                                const std::string& signaturePath,
                                                                std::size_t maxBytes) const
{
    if (!SodiumReady()) {
        return std::nullopt;
    }
    // The signature is read with a cap of crypto_sign_BYTES, and the signed file only when a
    // signature was read, so a missing signature never costs a read of the larger file.
    const std::optional<std::string> signature = ReadRegularFile(signaturePath, crypto_sign_BYTES);
    return SignedBytes(signature ? ReadRegularFile(filePath, maxBytes) : std::nullopt, signature, publicKey_);
}

std::optional<FileDigest> SodiumSignatureVerifier::Digest(const std::string& filePath) const
{
    if (!SodiumReady()) {
        return std::nullopt;
    }
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    Sha256Digest digest;
    std::array<unsigned char, 64 * 1024> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        digest.Add(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    // A failed read gives nothing, never a digest of part of the file.
    if (got < 0) {
        return std::nullopt;
    }
    return digest.Finish();
}

}  // namespace lexora
