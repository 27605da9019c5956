#include "linux/IconvAnsiCodec.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

TEST(IconvAnsiCodecTest, DecodesCodePage936)
{
    IconvAnsiCodec codec;
    EXPECT_EQ(codec.DecodePair(0xB0, 0xA1), "啊");
    EXPECT_EQ(codec.Decode("abc\xB0\xA1\xD6\xD0"), "abc啊中");
    EXPECT_EQ(codec.Decode("a\xB0"), "a?");       // a lead byte with nothing after it
    EXPECT_EQ(codec.DecodePair(0xFF, 0xFF), "?");  // not a character of the code page
    // 0x80 and 0xFF are no lead bytes: they stand alone and leave the next character whole.
    EXPECT_EQ(codec.Decode("\x80\xD6\xD0"), "€中");
    EXPECT_EQ(codec.Decode("\xFF" "a\x80"), "?a€");
}

TEST(IconvAnsiCodecTest, EncodedTextDecodesToItself)
{
    IconvAnsiCodec codec;
    for (const std::string text : {"€中", "a€", "价格€5，啊", "€€"}) {
        EXPECT_EQ(codec.Decode(codec.Encode(text)), text) << text;
    }
}

TEST(IconvAnsiCodecTest, EncodesAndReplacesWhatTheCodePageLacks)
{
    IconvAnsiCodec codec;
    EXPECT_EQ(codec.Encode("abc啊中"), "abc\xB0\xA1\xD6\xD0");
    EXPECT_EQ(codec.Encode("a\xF0\x9F\x98\x80z"), "a?z");  // an emoji has no code
    EXPECT_EQ(codec.Encode("a\xE5"), "a?");                 // a cut UTF-8 sequence
}

}  // namespace
}  // namespace lexora
