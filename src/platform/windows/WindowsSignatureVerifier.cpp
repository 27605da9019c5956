#include "windows/WindowsSignatureVerifier.h"

#include "windows/WindowsFiles.h"

#include <sodium.h>

#include <array>

namespace lexora {

WindowsSignatureVerifier::WindowsSignatureVerifier(const SigningPublicKey& publicKey) : publicKey_(publicKey) {}

std::optional<std::string> WindowsSignatureVerifier::ReadSigned(const std::string& filePath,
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

std::optional<FileDigest> WindowsSignatureVerifier::Digest(const std::string& filePath) const
{
    if (sodium_init() < 0) {
        return std::nullopt;
    }
    const FileHandle file(::CreateFileW(WidePath(filePath).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                        nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    FileDigest digest;
    std::array<unsigned char, 64 * 1024> buffer{};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        crypto_hash_sha256_update(&state, buffer.data(), got);
        digest.length += got;
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256_final(&state, hash.data());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    digest.sha256 = hex.data();
    return digest;
}

}  // namespace lexora
