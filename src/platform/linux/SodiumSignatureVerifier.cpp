#include "linux/SodiumSignatureVerifier.h"

#include "linux/ExclusiveFiles.h"

#include <sodium.h>

namespace lexora {
namespace {

constexpr std::size_t kMaxSignedFile = 256 * 1024 * 1024;

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<SigningPublicKey> ParsePublicKeyHex(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, last - first + 1);
    SigningPublicKey key{};
    if (text.size() != key.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

SodiumSignatureVerifier::SodiumSignatureVerifier(const SigningPublicKey& publicKey) : publicKey_(publicKey) {}

bool SodiumSignatureVerifier::Verify(const std::string& filePath, const std::string& signaturePath) const
{
    if (sodium_init() < 0) {
        return false;
    }
    const std::optional<std::string> signature = ReadRegularFile(signaturePath, crypto_sign_BYTES);
    if (!signature || signature->size() != crypto_sign_BYTES) {
        return false;
    }
    const std::optional<std::string> file = ReadRegularFile(filePath, kMaxSignedFile);
    if (!file) {
        return false;
    }
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                       reinterpret_cast<const unsigned char*>(file->data()), file->size(),
                                       publicKey_.data()) == 0;
}

}  // namespace lexora
