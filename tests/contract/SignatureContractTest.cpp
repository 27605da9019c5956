// The signature check and the digest of every platform against one table of cases.

#include "UpdateBackends.h"
#include "ContractFiles.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>


namespace lexora::contract {
namespace {

namespace fs = std::filesystem;

std::string FromHex(std::string_view hex)
{
    std::string bytes;
    // Takes two hex digits per byte, so "af82" gives two bytes. An odd last digit is ignored, and
    // a pair starting with a non-hex digit makes std::stoi throw.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// Dereferences the parsed key directly, so every key used in these tests has to parse.
SigningPublicKey Key(std::string_view hex) { return *ParsePublicKeyHex(hex); }

// Ed25519 test vectors 1 to 3 of RFC 8032.
const std::string kKey1 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";
// The first vector signs an empty message, so it has no message constant and goes with the
// empty-file case.
const std::string kSignature1 = FromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
const std::string kKey2 = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";
const std::string kMessage2 = FromHex("72");
const std::string kSignature2 = FromHex(
    "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
const std::string kKey3 = "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025";
const std::string kMessage3 = FromHex("af82");
const std::string kSignature3 = FromHex(
    "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a");

// file and signature decide which files exist, maxBytes is the largest file ReadSigned may accept,
// and holds says whether the file's contents come back.
struct SignedCase {
    const char* what;
    std::string key;
    std::optional<std::string> file;       // nullopt: no file
    std::optional<std::string> signature;  // nullopt: no signature file
    std::size_t maxBytes;
    bool holds;
};

TEST(SignatureContract, OnlyTheUntouchedFileWithItsSignatureByTheKeyPasses)
{
    std::string flipped = kMessage3;
    // Flips the lowest bit of the message's second byte.
    flipped[1] ^= 1;
    std::string badSignature = kSignature3;
    // Flips one bit of the last signature byte, leaving the length at 64 bytes.
    badSignature[63] ^= 0x10;
    // The third vector's message is two bytes, so a bound of 2 passes and a bound of 1 fails. The
    // signature must be exactly its 64 bytes, since 63 and 65 bytes both fail.
    const SignedCase cases[] = {
        {"an empty file", kKey1, "", kSignature1, 16, true},
        {"one byte", kKey2, kMessage2, kSignature2, 16, true},
        {"two bytes, exactly the bound", kKey3, kMessage3, kSignature3, 2, true},
        {"one bit changed in the file", kKey3, flipped, kSignature3, 16, false},
        {"one bit changed in the signature", kKey3, kMessage3, badSignature, 16, false},
        {"signed by another key", kKey2, kMessage3, kSignature3, 16, false},
        {"the file longer than the bound", kKey3, kMessage3, kSignature3, 1, false},
        {"a short signature", kKey3, kMessage3, kSignature3.substr(0, 63), 16, false},
        {"a long signature", kKey3, kMessage3, kSignature3 + "\n", 16, false},
        {"no signature", kKey3, kMessage3, std::nullopt, 16, false},
        {"no file", kKey3, std::nullopt, kSignature3, 16, false},
    };
    for (const SignedCase& c : cases) {
        // A fresh folder per case, so a file written by one case cannot serve another.
        testing::TemporaryFolder scratch;
        const fs::path file = scratch.Path() / "lexoradict.manifest";
        const fs::path signature = scratch.Path() / "lexoradict.manifest.sig";
        if (c.file) testing::WriteAll(file, *c.file);
        if (c.signature) testing::WriteAll(signature, *c.signature);
        const std::optional<std::string> read =
            MakeVerifier(Key(c.key))->ReadSigned(file.string(), signature.string(), c.maxBytes);
        // A passing case returns exactly the file's contents; every other case returns nullopt.
        EXPECT_EQ(read, c.holds ? c.file : std::nullopt) << c.what;
    }

    // A folder in place of the file fails even with a valid signature file beside it.
    testing::TemporaryFolder scratch;
    fs::create_directory(scratch.Path() / "folder");
    testing::WriteAll(scratch.Path() / "folder.sig", kSignature1);
    EXPECT_EQ(MakeVerifier(Key(kKey1))->ReadSigned((scratch.Path() / "folder").string(),
                                                   (scratch.Path() / "folder.sig").string(), 16),
              std::nullopt)
        << "a folder";
}

TEST(SignatureContract, DigestIsTheLengthAndSha256OfTheWholeFile)
{
    struct Case {
        std::string bytes;
        const char* sha256;
    };
    // Inputs of 0, 3 and 1,000,000 bytes, each with its expected digest as 64 lowercase hex
    // digits.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    testing::TemporaryFolder scratch;
    const std::unique_ptr<SignatureVerifier> verifier = MakeVerifier(Key(kKey1));
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the digest must follow its current contents.
        testing::WriteAll(scratch.Path() / "f", c.bytes);
        const std::optional<FileDigest> digest = verifier->Digest((scratch.Path() / "f").string());
        ASSERT_TRUE(digest.has_value()) << c.bytes.size();
        EXPECT_EQ(digest->length, c.bytes.size());
        EXPECT_EQ(digest->sha256, c.sha256) << c.bytes.size();
    }
    // A missing file and a folder both give no digest rather than one of an empty input.
    EXPECT_FALSE(verifier->Digest((scratch.Path() / "missing").string()).has_value());
    fs::create_directory(scratch.Path() / "folder");
    EXPECT_FALSE(verifier->Digest((scratch.Path() / "folder").string()).has_value()) << "a folder";
}

}  // namespace
}  // namespace lexora::contract
