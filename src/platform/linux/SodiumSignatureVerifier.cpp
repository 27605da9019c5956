#include "linux/SodiumSignatureVerifier.h"

#include "linux/ExclusiveFiles.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>

namespace lexora {
SodiumSignatureVerifier::SodiumSignatureVerifier(const SigningPublicKey& publicKey) : publicKey_(publicKey) {}

std::optional<std::string> SodiumSignatureVerifier::ReadSigned(const std::string& filePath,
                                                                const std::string& signaturePath,
                                                                std::size_t maxBytes) const
{
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const std::optional<std::string> signature = ReadRegularFile(signaturePath, crypto_sign_BYTES);
    if (!signature || signature->size() != crypto_sign_BYTES) {
        return std::nullopt;
    }
    std::optional<std::string> file = ReadRegularFile(filePath, maxBytes);
    if (!file || crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                             reinterpret_cast<const unsigned char*>(file->data()), file->size(),
                                             publicKey_.data()) != 0) {
        return std::nullopt;
    }
    return file;
}

std::optional<FileDigest> SodiumSignatureVerifier::Digest(const std::string& filePath) const
{
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    FileDigest digest;
    std::array<unsigned char, 64 * 1024> buffer{};
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        crypto_hash_sha256_update(&state, buffer.data(), static_cast<unsigned long long>(got));
        digest.length += static_cast<std::uint64_t>(got);
    }
    ::close(fd);
    if (got < 0) {
        return std::nullopt;
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256_final(&state, hash.data());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    digest.sha256 = hex.data();
    return digest;
}

}  // namespace lexora
