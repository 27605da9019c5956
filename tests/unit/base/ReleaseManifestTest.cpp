/*
 * Checks that a release manifest formats as three key=value lines in a fixed order, parses back
 * equal, and that every listed variant is rejected.
 */
#include "base/ReleaseManifest.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

TEST(ReleaseManifestTest, ReadsBackWhatItWritesAndNothingElse)
{
    const ReleaseManifest manifest{{0, 9, 917}, 8151040, kDigest};
    const std::string text = FormatReleaseManifest(manifest);
    EXPECT_EQ(text, "version=0.9.917\nlength=8151040\nsha256=" + kDigest + "\n");
    EXPECT_EQ(ParseReleaseManifest(text), manifest);

    // Each text differs from the valid form in one way; the unmarked ones add tags around the
    // version, a negative or zero-padded length, a 63-character digest, an extra key or a space
    // before the equals sign.
    const std::string others[] = {
        "",
        "version=0.9.917\nlength=8151040\n",                                   // no digest
        "version=0.9.917\nlength=8151040\nsha256=" + kDigest,                  // no final line feed
        "version=0.9.917\r\nlength=8151040\r\nsha256=" + kDigest + "\r\n",     // CR LF
        "length=8151040\nversion=0.9.917\nsha256=" + kDigest + "\n",           // another order
        "version=0.9.0917\nlength=8151040\nsha256=" + kDigest + "\n",          // no version
        "version=<b>0.9.917</b>\nlength=8151040\nsha256=" + kDigest + "\n",
        "version=0.9.917\nlength=-1\nsha256=" + kDigest + "\n",
        "version=0.9.917\nlength=08151040\nsha256=" + kDigest + "\n",
        "version=0.9.917\nlength=99999999999999999999\nsha256=" + kDigest + "\n",  // beyond 64 bits
        "version=0.9.917\nlength=8151040\nsha256=" + kDigest.substr(1) + "\n",
        "version=0.9.917\nlength=8151040\nsha256=" + std::string(64, 'A') + "\n",  // upper case
        "version=0.9.917\nlength=8151040\nsha256=" + kDigest + "\nextra=1\n",
        "version =0.9.917\nlength=8151040\nsha256=" + kDigest + "\n",
    };
    // Each text is printed on failure so the one wrongly accepted shows in the report.
    for (const std::string& other : others) {
        EXPECT_EQ(ParseReleaseManifest(other), std::nullopt) << other;
    }
}

}  // namespace
}  // namespace lexora
