/*
 * Creates Ed25519 key pairs, signs and verifies files with libsodium, and writes or checks the
 * release manifest derived from a release folder. Each public function initialises libsodium
 * first, reports any failure as text in `error` and returns false. Secret key bytes live only in a
 * local array and are wiped with sodium_memzero once the key is written or the signature made. The
 * manifest's version is read through ReleaseFolder::VersionText, so it is trimmed exactly as the
 * service trims it, and its SHA-256 covers the whole program file.
 */
#include "release/ReleaseSigner.h"

#include "release/ReleaseFolder.h"

#include "base/ReleaseManifest.h"
#include "linux/AtomicReplace.h"
#include "linux/PosixFileSystem.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>

namespace lexora {
namespace {

using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;
using PublicKey = std::array<unsigned char, crypto_sign_PUBLICKEYBYTES>;

// sodium_init must succeed before any other libsodium call, so every entry point calls this first;
// a second call returns 1, which counts as success here.
bool Initialise(std::string& error)
{
    if (sodium_init() < 0) {
        error = "libsodium cannot be initialised";
        return false;
    }
    return true;
}

bool WriteExclusive(const std::string& path, const void* data, size_t size, mode_t mode, std::string& error)
{
    // O_EXCL makes creation fail when the path already exists, and O_NOFOLLOW refuses a symbolic
    // link as the last component, so no existing file is ever overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = "cannot create " + path + " (it must not exist yet)";
        return false;
    }
    // A short write counts as failure, and fsync makes sure the bytes are on disk before success
    // is reported.
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        error = "cannot write " + path;
    }
    return written;
}

// The secret key file must be private to its owner, as ssh insists for its keys.
bool ReadSecretKey(const std::string& path, SecretKey& key, std::string& error)
{
    // The checks below run fstat on the descriptor that is read, so they apply to the very file
    // whose bytes become the key.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0) ::close(fd);
        error = "cannot open secret key " + path;
        return false;
    }
    // Any group or other permission bit rejects the file: 0600 and 0400 pass, while 0640 fails.
    bool ok = (status.st_mode & 077) == 0 && S_ISREG(status.st_mode);
    if (!ok) {
        error = "secret key " + path + " must be a regular file readable by its owner only (chmod 600)";
    } else {
        // The file must be exactly crypto_sign_SECRETKEYBYTES long, so a longer file fails even if
        // its first bytes read fine.
        ok = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) &&
             status.st_size == static_cast<off_t>(key.size());
        if (!ok) error = path + " is not an Ed25519 secret key";
    }
    ::close(fd);
    return ok;
}

bool ReadPublicKey(const std::string& path, PublicKey& key, std::string& error)
{
    const std::optional<std::string> text = PosixFileSystem().ReadFile(path);
    // Only the first line counts, so the trailing line break that CreateSigningKeys writes is
    // accepted; a missing file yields no digits and fails the length test.
    const std::string hex = text ? text->substr(0, text->find_first_of("\r\n")) : "";
    size_t length = 0;
    if (hex.size() != key.size() * 2 ||
        sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr, &length, nullptr) != 0 ||
        length != key.size()) {
        error = "cannot read public key " + path + " (64 hex digits expected)";
        return false;
    }
    return true;
}

}  // namespace

bool CreateSigningKeys(const std::string& secretKeyPath, const std::string& publicKeyPath, std::string& error)
{
    if (!Initialise(error)) {
        return false;
    }
    PublicKey publicKey{};
    SecretKey secretKey{};
    // The secret half is wiped right after the write, whether the write succeeded or not.
    crypto_sign_keypair(publicKey.data(), secretKey.data());
    const bool secretWritten = WriteExclusive(secretKeyPath, secretKey.data(), secretKey.size(), 0600, error);
    sodium_memzero(secretKey.data(), secretKey.size());
    if (!secretWritten) {
        return false;
    }
    // An existing public key may be the one built into released programs: never replace it either,
    // and leave no secret key behind whose public half was not written.
    std::array<char, crypto_sign_PUBLICKEYBYTES * 2 + 1> hex{};
    // bin2hex writes the digits and a terminating NUL into the array; the NUL is then replaced by
    // '\n', so the file holds the digits and a line break and no NUL.
    sodium_bin2hex(hex.data(), hex.size(), publicKey.data(), publicKey.size());
    hex.back() = '\n';
    if (!WriteExclusive(publicKeyPath, hex.data(), hex.size(), 0644, error)) {
        ::unlink(secretKeyPath.c_str());
        return false;
    }
    return true;
}

bool SignFile(const std::string& secretKeyPath, const std::string& filePath, const std::string& signaturePath,
              std::string& error)
{
    SecretKey secretKey{};
    // The key is wiped further down, after signing, whether signing succeeded or not.
    if (!Initialise(error) || !ReadSecretKey(secretKeyPath, secretKey, error)) {
        return false;
    }
    const std::optional<std::string> content = PosixFileSystem().ReadFile(filePath);
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // A file that cannot be read skips signing and fails with the same message as a signing
    // failure.
    const bool signedOk = content && crypto_sign_detached(signature.data(), nullptr,
        reinterpret_cast<const unsigned char*>(content->data()), content->size(), secretKey.data()) == 0;
    sodium_memzero(secretKey.data(), secretKey.size());
    if (!signedOk) {
        error = "cannot read or sign " + filePath;
        return false;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(signature.data()), signature.size());
    // The signature is written as raw bytes; an atomic replacement means a reader sees either the
    // old signature or the new one, never a partial file.
    if (!ReplaceFileAtomically(signaturePath, signaturePath + ".", bytes, 0644)) {
        error = "cannot write " + signaturePath;
        return false;
    }
    return true;
}

namespace {

// The manifest the release folder's files call for.
std::optional<ReleaseManifest> DescribeRelease(const std::string& releaseFolder, std::string& error)
{
    // The version text as the service publishes it.
    const std::optional<std::string> version = ReleaseFolder(releaseFolder, "").VersionText();
    // An unreadable or malformed ver.txt and a text that does not parse all produce the same
    // error.
    const std::optional<VersionRecord> record = version ? ParseVersionText(*version) : std::nullopt;
    if (!record) {
        error = releaseFolder + "/" + kVersionFileName + " must hold exactly the version text, e.g. 0.9.917";
        return std::nullopt;
    }
    const std::optional<std::string> program = PosixFileSystem().ReadFile(releaseFolder + "/" + kProgramFileName);
    if (!program) {
        error = "cannot read " + releaseFolder + "/" + kProgramFileName;
        return std::nullopt;
    }
    if (!Initialise(error)) {
        return std::nullopt;
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash{};
    // The hash covers the whole program as read into memory; bin2hex gives lower-case digits with
    // a terminating NUL, so hex.data() can be used as a C string.
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(program->data()), program->size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return ReleaseManifest{*record, program->size(), hex.data()};
}

}  // namespace

bool WriteReleaseManifest(const std::string& releaseFolder, const std::string& manifestPath, std::string& error)
{
    const std::optional<ReleaseManifest> manifest = DescribeRelease(releaseFolder, error);
    if (!manifest) {
        return false;
    }
    if (!ReplaceFileAtomically(manifestPath, manifestPath + ".", FormatReleaseManifest(*manifest), 0644)) {
        error = "cannot write " + manifestPath;
        return false;
    }
    return true;
}

bool ManifestMatchesRelease(const std::string& releaseFolder, const std::string& manifestPath, std::string& error)
{
    // The manifest text is read before `expected` is checked, but it is only used once the release
    // itself has been described.
    const std::optional<ReleaseManifest> expected = DescribeRelease(releaseFolder, error);
    const std::optional<std::string> text = PosixFileSystem().ReadFile(manifestPath);
    if (!expected) {
        return false;
    }
    // A manifest that fails to parse, or differs in version, length or hash, is reported as a
    // mismatch.
    if (!text || ParseReleaseManifest(*text) != expected) {
        error = manifestPath + " does not describe the program file and version of " + releaseFolder;
        return false;
    }
    return true;
}

bool VerifyFile(const std::string& publicKeyPath, const std::string& filePath, const std::string& signaturePath,
                std::string& error)
{
    PublicKey publicKey{};
    if (!Initialise(error) || !ReadPublicKey(publicKeyPath, publicKey, error)) {
        return false;
    }
    const std::optional<std::string> content = PosixFileSystem().ReadFile(filePath);
    const std::optional<std::string> signature = PosixFileSystem().ReadFile(signaturePath);
    // A detached Ed25519 signature is exactly crypto_sign_BYTES raw bytes, so any other length is
    // rejected before verification.
    if (!content || !signature || signature->size() != crypto_sign_BYTES) {
        error = "cannot read " + filePath + " or its 64-byte signature " + signaturePath;
        return false;
    }
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
            reinterpret_cast<const unsigned char*>(content->data()), content->size(), publicKey.data()) != 0) {
        error = "the signature does not match " + filePath;
        return false;
    }
    return true;
}

}  // namespace lexora
