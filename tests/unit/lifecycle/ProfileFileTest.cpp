/*
 * Checks the reader of INI-style profile files and the branding texts it supplies. Values are
 * looked up by section and key, and the literal text False is returned when nothing is found. The
 * subtitle caption and address come from config.ini in the program folder when that file exists.
 */
#include "lifecycle/Branding.h"
#include "lifecycle/ProfileFile.h"

#include "../words/WordsTestDoubles.h"
#include "PlatformAnsiCodec.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

// 253 bytes leaves room for only one more byte under the 254-byte cap, so a two-byte character
// after it must be dropped whole.
const std::string kPadA253(253, 'a');

// Section and key names match in any letter case and are trimmed. The value is trimmed too unless
// it sits in matching quotes. The first matching key wins, lines starting with ; and lines without
// = are skipped, and the value runs from the first = to the line end or a NUL.
TEST(ReadIniStringTest, ReadsValuesAsTheProfileCallDoes)
{
    const PlatformAnsiCodec codec;
    const struct {
        const char* what;
        std::string file;
        std::string expected;  // of GLOBAL / TITLE
    } cases[] = {
        {"plain", "[GLOBAL]\nTITLE=Hello\n", "Hello"},
        {"names in any letter case", "[global]\ntItLe=Hi\n", "Hi"},
        {"blanks around names and value", "  [ GLOBAL ]  \n  TITLE  =   spaced out \t\n", "spaced out"},
        {"double quotes removed", "[GLOBAL]\nTITLE=\"Quoted\"\n", "Quoted"},
        {"single quotes removed", "[GLOBAL]\nTITLE='single'\n", "single"},
        {"blanks inside quotes kept", "[GLOBAL]\nTITLE = \" padded \" \n", " padded "},
        {"unmatched quotes kept", "[GLOBAL]\nTITLE=\"mixed'\n", "\"mixed'"},
        {"a lone quote kept", "[GLOBAL]\nTITLE=\"\n", "\""},
        {"empty quotes", "[GLOBAL]\nTITLE=\"\"\n", ""},
        {"empty value is no default", "[GLOBAL]\nTITLE=\n", ""},
        {"CR LF lines", "[GLOBAL]\r\nTITLE=crlf\r\nURL=u\r\n", "crlf"},
        {"CR lines", "[GLOBAL]\rTITLE=cr\r", "cr"},
        {"no final line break", "[GLOBAL]\nTITLE=end", "end"},
        {"missing section", "[OTHER]\nTITLE=x\n", "False"},
        {"missing key", "[GLOBAL]\nURL=x\n", "False"},
        {"key before any section", "TITLE=x\n[GLOBAL]\n", "False"},
        {"key of another section", "[A]\nTITLE=a\n[GLOBAL]\nTITLE=g\n", "g"},
        {"first key wins", "[GLOBAL]\nTITLE=1\nTITLE=2\n", "1"},
        {"comment line", "[GLOBAL]\n;TITLE=c\nTITLE=d\n", "d"},
        {"line without =", "[GLOBAL]\nTITLE\n", "False"},
        {"value with =", "[GLOBAL]\nTITLE=a=b\n", "a=b"},
        {"code page 936", "[GLOBAL]\nTITLE=\xD6\xD0\xCE\xC4\xB4\xCA\xB5\xE4\n", "中文词典"},
        {"UTF-8 with byte order mark", "\xEF\xBB\xBF[GLOBAL]\nTITLE=中文\n", "中文"},
        {"bytes of a UTF-8 file that are no UTF-8", "\xEF\xBB\xBF[GLOBAL]\nTITLE=a\xFF\xE4\xB8 中\xED\xA0\x80\n",
         "a??? 中???"},
        {"NUL ends the value", std::string("[GLOBAL]\nTITLE=ab\0cd\n", 20), "ab"},
        {"254 bytes kept", "[GLOBAL]\nTITLE=" + std::string(254, 'x') + "\n", std::string(254, 'x')},
        {"cut to 254 bytes", "[GLOBAL]\nTITLE=" + std::string(300, 'x') + "\n", std::string(254, 'x')},
        {"cut after quotes removed", "[GLOBAL]\nTITLE=\"" + std::string(254, 'x') + "\"\n", std::string(254, 'x')},
        {"double-byte character ending at 254", "[GLOBAL]\nTITLE=" + std::string(252, 'a') + "\xD6\xD0\n",
         std::string(252, 'a') + "中"},
        {"cut never splits a double-byte character", "[GLOBAL]\nTITLE=" + kPadA253 + "\xD6\xD0\n", kPadA253},
        {"cut never splits a UTF-8 character", "\xEF\xBB\xBF[GLOBAL]\nTITLE=" + kPadA253 + "中\n", kPadA253},
        {"binary", std::string("\x00\x01\xFF\xFE[\x80\x00", 8), "False"},
        {"empty file", "", "False"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadIniStringFromBytes(codec, c.file, "GLOBAL", "TITLE"), c.expected) << c.what;
    }
}

TEST(ReadIniStringTest, ReadsOnlyTheStartOfAHugeFile)
{
    const PlatformAnsiCodec codec;
    testing::MemoryFileSystem files;
    const std::string filler = "; filler\n";
    std::string huge = "[GLOBAL]\nTITLE=early\n";
    // Fills the file past kProfileReadLimit so that URL lies beyond the part that is read and is
    // reported missing.
    while (huge.size() < kProfileReadLimit) {
        huge += filler;
    }
    huge += "URL=late\n";
    files.files["/p/config.ini"] = huge;
    EXPECT_EQ(ReadIniString(files, codec, "GLOBAL", "TITLE", "/p/config.ini"), "early");
    EXPECT_EQ(ReadIniString(files, codec, "GLOBAL", "URL", "/p/config.ini"), "False");
    // A missing file also gives False rather than an error.
    EXPECT_EQ(ReadIniString(files, codec, "GLOBAL", "TITLE", "/p/missing.ini"), "False");
}

TEST(SubtitleTest, BrandingFileReplacesTheBuiltInTexts)
{
    const PlatformAnsiCodec codec;
    testing::MemoryFileSystem files;
    const std::string builtInUrl = "http://svc.test/";

    // Without config.ini, the built-in caption and the given address are used.
    Subtitle none = ReadSubtitle(files, codec, "/p", builtInUrl);
    EXPECT_EQ(none.caption, kBuiltInSubtitleCaption);
    EXPECT_EQ(none.url, builtInUrl);

    files.files["/p/config.ini"] = "[GLOBAL]\nTITLE=\xC6\xB7\xC5\xC6\n";  // 品牌
    Subtitle titleOnly = ReadSubtitle(files, codec, "/p", builtInUrl);
    EXPECT_EQ(titleOnly.caption, "品牌");
    // With only TITLE present the address is False, not the built-in one, because a file once
    // found supplies both texts.
    EXPECT_EQ(titleOnly.url, "False");

    files.files["/p/config.ini"] = "[Global]\nurl=http://brand.test/\ntitle=B\n";
    Subtitle both = ReadSubtitle(files, codec, "/p", builtInUrl);
    EXPECT_EQ(both.caption, "B");
    EXPECT_EQ(both.url, "http://brand.test/");
}

}  // namespace
}  // namespace lexora
