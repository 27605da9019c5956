/*
 * Wraps libsodium for the signature verifiers: its initialisation, a detached Ed25519 check of a
 * whole file, and an incremental SHA-256 that also counts the bytes it has hashed.
 */
#include "common/SodiumChecks.h"

#include <array>

namespace lexora {

bool SodiumReady() { return sodium_init() >= 0; }

std::optional<std::string> SignedBytes(std::optional<std::string> file, const std::optional<std::string>& signature,
                                       const SigningPublicKey& key)
{
    // The size check keeps a signature of the wrong length from reaching the verifier. Any failure
    // gives nullopt, and a match returns the file moved out of the parameter.
    if (!file || !signature || signature->size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                    reinterpret_cast<const unsigned char*>(file->data()), file->size(),
                                    key.data()) != 0) {
        return std::nullopt;
    }
    return file;
}

Sha256Digest::Sha256Digest() { crypto_hash_sha256_init(&state_); }

void Sha256Digest::Add(const unsigned char* bytes, std::size_t size)
{
    crypto_hash_sha256_update(&state_, bytes, static_cast<unsigned long long>(size));
    length_ += size;
}

FileDigest Sha256Digest::Finish()
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256_final(&state_, hash.data());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    // The buffer holds 64 hex digits plus the terminating NUL that sodium_bin2hex writes.
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return FileDigest{length_, hex.data()};
}

}  // namespace lexora
