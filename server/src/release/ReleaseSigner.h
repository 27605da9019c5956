#pragma once
// Ed25519 signatures of published program files (libsodium): a detached
// signature of 64 raw bytes over the whole file. The secret key lives only in a
// file named on the command line (mode 0600); it is never built in anywhere.
//
// Key files: the secret key is libsodium's 64 raw bytes; the public key is its
// 32 bytes as 64 lower-case hex digits and a line break, ready to build into the
// program that verifies.

#include <string>

namespace lexora {

// Creates both files; refuses to overwrite either of them.
bool CreateSigningKeys(const std::string& secretKeyPath, const std::string& publicKeyPath, std::string& error);

// Signs `filePath` and writes the signature to `signaturePath` (replaced atomically).
bool SignFile(const std::string& secretKeyPath, const std::string& filePath, const std::string& signaturePath,
              std::string& error);

// Writes the release's manifest (the version of "ver.txt", the program file's length
// and SHA-256) to `manifestPath`, replaced atomically.
bool WriteReleaseManifest(const std::string& releaseFolder, const std::string& manifestPath, std::string& error);

// True when the manifest at `manifestPath` describes the release in the folder
// exactly: its version text, and the program file's length and SHA-256.
bool ManifestMatchesRelease(const std::string& releaseFolder, const std::string& manifestPath, std::string& error);

// True when `signaturePath` holds a valid signature of `filePath` by the public key.
bool VerifyFile(const std::string& publicKeyPath, const std::string& filePath, const std::string& signaturePath,
                std::string& error);

}  // namespace lexora
