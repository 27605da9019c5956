#pragma once
// The libsodium checks of both platforms' signature verifiers, on bytes that each
// platform reads with its own file functions.

#include "updater/SigningKey.h"
#include "updater/UpdaterPorts.h"

#include <sodium.h>

#include <cstddef>
#include <optional>
#include <string>

namespace lexora {

// False when libsodium cannot be used (it could not initialise).
bool SodiumReady();

// `file` when `signature` is exactly one detached Ed25519 signature of it by `key`;
// nullopt otherwise, also when either is missing.
std::optional<std::string> SignedBytes(std::optional<std::string> file, const std::optional<std::string>& signature,
                                       const SigningPublicKey& key);

// SHA-256 and length of bytes given piece by piece.
class Sha256Digest {
public:
    Sha256Digest();
    void Add(const unsigned char* bytes, std::size_t size);
    FileDigest Finish();

private:
    crypto_hash_sha256_state state_;
    std::uint64_t length_ = 0;
};

}  // namespace lexora
