// Key pair, signature and verification of a published program file, and the
// signature the service hands out.

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include "ServerTestSupport.h"
#include "release/ReleaseSigner.h"

namespace lexora::test {
namespace {

class ReleaseSigningTest : public ::testing::Test {
protected:
    // Each test starts with a new key pair and a 50017-byte program in its own temporary folder.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(CreateSigningKeys(secretKey.string(), publicKey.string(), error)) << error;
        // The length 17 keeps the two NUL bytes after "MZ". Without it, the string would end at
        // the first NUL.
        WriteFile(program, std::string("MZ\0\0release bytes", 17) + std::string(50000, '\x7f'));
    }

    TemporaryFolder keys;
    std::filesystem::path secretKey = keys.Path() / "lexora-release.key";
    std::filesystem::path publicKey = keys.Path() / "lexora-release.pub";
    std::filesystem::path program = keys.Path() / "lexoradict.exe";
    std::filesystem::path signature = keys.Path() / "lexoradict.exe.sig";
};

TEST_F(ReleaseSigningTest, KeyFilesHaveTheirFormTheSecretOneIsPrivateAndNeitherIsOverwritten)
{
    struct stat status {};
    ASSERT_EQ(stat(secretKey.c_str(), &status), 0);
    // Only the owner may read and write the secret key. Group and others get no access.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The file is the raw libsodium secret key, with no encoding.
    EXPECT_EQ(status.st_size, crypto_sign_SECRETKEYBYTES);
    const std::string hex = ReadFile(publicKey);
    // 64 lowercase hex digits, which are the 32-byte public key, followed by one non-hex character
    // at index 64.
    EXPECT_EQ(hex.size(), 65u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), 64u);

    // Neither an existing secret key nor an existing public key (the one released programs carry) is
    // ever replaced, and a refused key pair leaves no new file behind.
    const std::string secretBytes = ReadFile(secretKey);
    const std::filesystem::path otherSecret = keys.Path() / "other.key";
    const std::filesystem::path otherPublic = keys.Path() / "other.pub";
    std::string error;
    // Either half of the pair already existing makes the call fail.
    EXPECT_FALSE(CreateSigningKeys(secretKey.string(), otherPublic.string(), error));
    EXPECT_FALSE(CreateSigningKeys(otherSecret.string(), publicKey.string(), error));
    EXPECT_EQ(ReadFile(secretKey), secretBytes);
    EXPECT_EQ(ReadFile(publicKey), hex);
    // A refused call must not create the other file of its pair.
    EXPECT_FALSE(std::filesystem::exists(otherSecret));
    EXPECT_FALSE(std::filesystem::exists(otherPublic));
}

TEST_F(ReleaseSigningTest, SignatureVerifiesAndAnyChangedByteFails)
{
    std::string error;
    ASSERT_TRUE(SignFile(secretKey.string(), program.string(), signature.string(), error)) << error;
    // The signature file holds only the 64 signature bytes.
    EXPECT_EQ(ReadFile(signature).size(), 64u);
    EXPECT_TRUE(VerifyFile(publicKey.string(), program.string(), signature.string(), error)) << error;

    const std::string original = ReadFile(program);
    // Flips the lowest bit of the first, middle (25008) and last byte in turn, and each single
    // change must fail.
    for (size_t position : {size_t{0}, original.size() / 2, original.size() - 1}) {
        std::string changed = original;
        changed[position] = static_cast<char>(changed[position] ^ 0x01);
        WriteFile(program, changed);
        EXPECT_FALSE(VerifyFile(publicKey.string(), program.string(), signature.string(), error)) << position;
    }
    // One appended byte must also make verification fail.
    WriteFile(program, original + "x");
    EXPECT_FALSE(VerifyFile(publicKey.string(), program.string(), signature.string(), error));

    // The program is restored, so the next failure can come only from the changed signature.
    WriteFile(program, original);
    std::string badSignature = ReadFile(signature);
    // Flips the top bit of signature byte 10.
    badSignature[10] = static_cast<char>(badSignature[10] ^ 0x80);
    WriteFile(signature, badSignature);
    EXPECT_FALSE(VerifyFile(publicKey.string(), program.string(), signature.string(), error));
}

TEST_F(ReleaseSigningTest, SecretKeyReadableByOthersIsRefused)
{
    // The secret key becomes readable by group and others.
    ASSERT_EQ(chmod(secretKey.c_str(), 0644), 0);
    std::string error;
    EXPECT_FALSE(SignFile(secretKey.string(), program.string(), signature.string(), error));
    // The error must name the chmod 600 remedy, and no signature file may be created.
    EXPECT_NE(error.find("chmod 600"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(signature));
}

TEST_F(ReleaseSigningTest, ServedProgramAndSignatureVerifyWithThePublicKey)
{
    LiveServer server;
    // The program is copied into the server's release folder and signed there, so the server
    // serves both files from that folder.
    std::filesystem::copy_file(program, server.ReleaseFolderPath() / "lexoradict.exe");
    std::string error;
    ASSERT_TRUE(SignFile(secretKey.string(), (server.ReleaseFolderPath() / "lexoradict.exe").string(),
                         (server.ReleaseFolderPath() / "lexoradict.exe.sig").string(), error))
        << error;

    const auto servedProgram = server.Get("/down/lexoradict.exe");
    const auto servedSignature = server.Get("/down/lexoradict.exe.sig");
    ASSERT_TRUE(servedProgram && servedSignature);
    ASSERT_EQ(servedSignature->body.size(), 64u);
    WriteFile(keys.Path() / "downloaded.exe", servedProgram->body);
    WriteFile(keys.Path() / "downloaded.exe.sig", servedSignature->body);
    // Verifying the downloaded copies shows the server sent both files byte for byte.
    EXPECT_TRUE(VerifyFile(publicKey.string(), (keys.Path() / "downloaded.exe").string(),
                           (keys.Path() / "downloaded.exe.sig").string(), error))
        << error;
}

}  // namespace
}  // namespace lexora::test
