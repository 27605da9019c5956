// Run once by the configure step: a development Ed25519 key pair in the files
// lexora-server reads (secret: libsodium's 64 raw bytes, mode 0600; public: 64
// hex digits and a line break). Never overwrites a file.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <string>

static bool WriteNew(const char* path, const void* bytes, size_t size, mode_t mode)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0) return false;
    const bool written = write(fd, bytes, size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

int main(int argc, char** argv)
{
    if (argc != 3 || sodium_init() < 0) return 1;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    char hex[crypto_sign_PUBLICKEYBYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, publicKey, sizeof publicKey);
    const std::string publicText = std::string(hex) + "\n";
    const bool ok = WriteNew(argv[1], secretKey, sizeof secretKey, 0600) &&
                    WriteNew(argv[2], publicText.data(), publicText.size(), 0644);
    sodium_memzero(secretKey, sizeof secretKey);
    if (!ok) std::fprintf(stderr, "cannot write the key files\n");
    return ok ? 0 : 1;
}
