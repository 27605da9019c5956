// Code page 936 on this platform against one table of cases: the program's text
// converts to the same bytes and back, whichever backend converts it.

#include "ContractBackends.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexora::testing {
namespace {

// One table row: a label printed on failure, the input bytes and the expected result.
struct TextCase {
    const char* what;
    std::string from;
    std::string to;
};

class AnsiCodecContract : public ::testing::Test {
protected:
    // Each test gets its own codec from MakeAnsiCodec, which each platform's backends file
    // defines.
    std::unique_ptr<AnsiCodec> codec_ = MakeAnsiCodec();
};

TEST_F(AnsiCodecContract, Decodes)
{
    // The expected strings show the decoding rules. A lead byte takes the byte after it, and a
    // pair that is not a character becomes one "?". A lead byte at the very end also becomes "?".
    const std::vector<TextCase> cases = {
        {"ASCII and two-byte characters", "abc\xB0\xA1\xD6\xD0", "abc啊中"},
        {"a lead byte cut off at the end", "a\xB0", "a?"},
        {"the euro byte leaves the next character whole", "\x80\xD6\xD0", "€中"},
        {"0xFF stands alone and maps to nothing", "\xFF" "a\x80", "?a€"},
        {"a lead byte with a trail byte it does not take", "\xB0\x20z", "?z"},
        {"0x7F is no trail byte", "\x81\x7F" "b", "?b"},
        {"the lowest trail byte", "\x81\x40", "丂"},
        {"a GBK extension character", "\x8B\xF2", "嬺"},
        {"full-width punctuation", "\xA3\xAC\xA1\xA3", "，。"},
        {"the user-defined areas hold no character", "\xAA\xA1\xFE\xFE\xA1\x40" "a", "???a"},
        {"no bytes", "", ""},
    };
    // Each failure prints its case label and the loop goes on, so a single run reports every
    // broken case.
    for (const TextCase& c : cases) {
        EXPECT_EQ(codec_->Decode(c.from), c.to) << c.what;
    }
}

TEST_F(AnsiCodecContract, DecodesOnePair)
{
    // DecodePair takes the lead and trail bytes separately; a pair outside the code page gives
    // "?".
    EXPECT_EQ(codec_->DecodePair(0xB0, 0xA1), "啊");
    EXPECT_EQ(codec_->DecodePair(0xFF, 0xFF), "?");  // not a character of the code page
    EXPECT_EQ(codec_->DecodePair(0xB0, 0x0A), "?");  // a line feed is no trail byte
}

TEST_F(AnsiCodecContract, Encodes)
{
    const std::vector<TextCase> cases = {
        {"ASCII and Chinese", "abc啊中", "abc\xB0\xA1\xD6\xD0"},
        {"the euro sign", "5€", "5\x80"},
        {"an emoji has no code", "a\xF0\x9F\x98\x80z", "a?z"},
        {"Hangul is not in the code page", "a한b", "a?b"},
        {"nor are private-use characters", "\xEE\x80\x80", "?"},
        {"no look-alike stands in for a missing letter", "\xC3\x84", "?"},
        {"a cut UTF-8 sequence", "a\xE5", "a?"},
        {"a stray continuation byte", "a\x80z", "a?z"},
        {"an overlong form, byte by byte", "\xC0\xAF", "??"},
        {"no text", "", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(codec_->Encode(c.from), c.to) << c.what;
    }
}

TEST_F(AnsiCodecContract, EncodedTextDecodesToItself)
{
    // Each string is expected to lie wholly inside the code page, so any "?" from Encode would
    // break the round trip.
    for (const std::string text : {"€中", "a€", "价格€5，啊", "€€", "Lexora桌面版", "《词典》—“好”", "ā á ǎ à"}) {
        EXPECT_EQ(codec_->Decode(codec_->Encode(text)), text) << text;
    }
}

}  // namespace
}  // namespace lexora::testing
