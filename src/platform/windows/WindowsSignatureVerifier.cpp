/*
 * Checks detached signatures and computes SHA-256 digests of files for the updater, and does
 * neither when libsodium is not ready. ReadSigned reads the signature file, capped at
 * crypto_sign_BYTES, then the signed file, and leaves the check to SignedBytes with the stored
 * public key. Digest opens the file itself rather than any reparse-point target and hashes it in
 * 64 KiB reads.
 */
#include "windows/WindowsSignatureVerifier.h"

#include "common/SodiumChecks.h"
#include "windows/WindowsFiles.h"

#include <array>

namespace lexora {

WindowsSignatureVerifier::WindowsSignatureVerifier(const SigningPublicKey& publicKey) : publicKey_(publicKey) {}

std::optional<std::string> WindowsSignatureVerifier::ReadSigned(const std::string& filePath,
                                                                 const std::string& signaturePath,
                                                                 std::size_t maxBytes) const
{
    if (!SodiumReady()) {
        return std::nullopt;
    }
    // The data file is read only when a signature was read; otherwise SignedBytes gets nullopt for
    // both.
    const std::optional<std::string> signature = ReadRegularFile(signaturePath, crypto_sign_BYTES);
    return SignedBytes(signature ? ReadRegularFile(filePath, maxBytes) : std::nullopt, signature, publicKey_);
}

std::optional<FileDigest> WindowsSignatureVerifier::Digest(const std::string& filePath) const
{
    if (!SodiumReady()) {
        return std::nullopt;
    }
    const FileHandle file(::CreateFileW(WidePath(filePath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                        nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    // Opening with FILE_FLAG_OPEN_REPARSE_POINT gives the link itself, so the attribute test then
    // refuses it, just as it refuses a folder.
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    Sha256Digest digest;
    std::array<unsigned char, 64 * 1024> buffer{};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return std::nullopt;
        }
        // A successful read of zero bytes marks the end of the file; a failed read at any point
        // gives no digest.
        if (got == 0) {
            return digest.Finish();
        }
        digest.Add(buffer.data(), got);
    }
}

}  // namespace lexora
