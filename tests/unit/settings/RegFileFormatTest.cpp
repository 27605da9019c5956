#include "linux/RegFileFormat.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

using namespace std::literals;
using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text)
{
    return {text.begin(), text.end()};
}

Bytes Terminated(std::string_view text, std::size_t nuls = 1)
{
    Bytes data = BytesOf(text);
    data.insert(data.end(), nuls, 0);
    return data;
}

TEST(RegFileFormatTest, WritesReadableText)
{
    RegFileHive hive;
    hive.SetValue("Software\\Norvex\\LexoraDict", "AppPath", 1, Terminated("/home/u/my \"app\""));
    hive.SetValue("Software\\Norvex\\LexoraDict", "Width", 4, {0xC4, 0x1D, 0, 0});
    hive.SetValue("Software\\Norvex\\LexoraDict", "Path", 2, Terminated("%HOME%\\bin"));
    hive.SetValue("Software\\Norvex\\LexoraDict", "List", 7, Terminated("a\0b"sv, 2));
    hive.SetValue("Software\\Norvex\\LexoraDict", "", 3, {1, 2, 0xFF});
    hive.SetValue("Other", "名字", 5, {0, 0, 0x1D, 0xC4});
    hive.SetValue("Other", "Empty", 1, {});
    EXPECT_EQ(FormatRegFile(hive, "HKEY_CURRENT_USER"),
              "LEXORA REGISTRY Version 1\n"
              ";; HKEY_CURRENT_USER\n"
              "\n"
              "[Software\\\\Norvex\\\\LexoraDict]\n"
              "\"AppPath\"=\"/home/u/my \\\"app\\\"\"\n"
              "\"Width\"=dword:00001dc4\n"
              "\"Path\"=str(2):\"%HOME%\\\\bin\"\n"
              "\"List\"=str(7):\"a\\0b\"\n"
              "@=hex:01,02,ff\n"
              "\n"
              "[Other]\n"
              "\"名字\"=hex(5):00,00,1d,c4\n"
              "\"Empty\"=hex(1):\n");
}

TEST(RegFileFormatTest, EveryByteOfNamesAndDataSurvivesARoundTrip)
{
    struct Case {
        const char* label;
        std::string key;
        std::string name;
        std::uint32_t type;
        Bytes data;
    };
    Bytes everyByte(256);
    for (std::size_t i = 0; i < everyByte.size(); ++i) {
        everyByte[i] = static_cast<std::uint8_t>(i);
    }
    Bytes everyByteText = everyByte;
    everyByteText.push_back(0);
    const Case cases[] = {
        {"plain text", "K", "AppPath", 1, Terminated("/home/u/app")},
        {"Chinese text", "K", "Name", 1, Terminated("Lexora桌面版")},
        {"every byte as text", "K", "All", 1, everyByteText},
        {"every byte as expandable text", "K", "AllX", 2, everyByteText},
        {"every byte as binary, over many lines", "K", "Bin", 3, everyByte},
        {"zero-byte text", "K", "Empty", 1, {}},
        {"text without its NUL", "K", "Bare", 1, BytesOf("abc")},
        {"multi-string", "K", "Multi", 7, Terminated("one\0two\0"sv, 2)},
        {"empty multi-string", "K", "NoStrings", 7, {0, 0}},
        {"multi-string with one NUL", "K", "Short", 7, Terminated("a")},
        {"dword", "K", "Width", 4, {0xC4, 0x1D, 0, 0}},
        {"short dword", "K", "Odd", 4, {1, 2, 3}},
        {"big-endian dword", "K", "Big", 5, {0, 0, 0x1D, 0xC4}},
        {"none", "K", "Nothing", 0, {}},
        {"link", "K", "Link", 6, BytesOf("x")},
        {"unknown type", "K", "Unknown", 0xFFFF, {9}},
        {"default value", "K", "", 1, Terminated("d")},
        {"name with escapes", "K", "q\"b\\n\0\t\x7f\xff=]"s, 1, Terminated("v")},
        {"key with escapes", "a\\b]c\"d\n\xc0"s, "V", 4, {1, 0, 0, 0}},
        {"invalid UTF-8 in text", "K", "Latin1", 1, Terminated("caf\xe9 \xed\xa0\x80 \xf4\x90\x80\x80")},
    };
    RegFileHive hive;
    for (const Case& c : cases) {
        hive.SetValue(c.key, c.name, c.type, c.data);
    }
    const std::string text = FormatRegFile(hive, "HKEY_CURRENT_USER");
    const std::optional<RegFileHive> parsed = ParseRegFile(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    RegFileHive reread = *parsed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RegFileValue* value = reread.FindValue(c.key, c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->name, c.name);
        EXPECT_EQ(value->type, c.type);
        EXPECT_EQ(value->data, c.data);
    }
    EXPECT_EQ(FormatRegFile(reread, "HKEY_CURRENT_USER"), text);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 || c == '\n') << "raw control byte " << int(byte);
    }
}

TEST(RegFileFormatTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    RegFileHive hive;
    hive.SetValue("Software\\Norvex\\LexoraDict", "height", 4, {1, 0, 0, 0});
    hive.SetValue("SOFTWARE\\norvex\\LEXORADICT", "Height", 4, {2, 0, 0, 0});
    ASSERT_EQ(hive.keys.size(), 1u);
    ASSERT_EQ(hive.keys[0].values.size(), 1u);
    EXPECT_EQ(hive.keys[0].name, "Software\\Norvex\\LexoraDict");
    EXPECT_EQ(hive.keys[0].values[0].name, "height");
    EXPECT_EQ(hive.keys[0].values[0].data, (Bytes{2, 0, 0, 0}));
    EXPECT_TRUE(hive.DeleteValue("software\\norvex\\lexoradict", "HEIGHT"));
    EXPECT_FALSE(hive.DeleteValue("software\\norvex\\lexoradict", "HEIGHT"));
    EXPECT_FALSE(hive.DeleteValue("Missing", "HEIGHT"));
}

TEST(RegFileFormatTest, AcceptsHandEditedText)
{
    const auto parsed = ParseRegFile(
        "LEXORA REGISTRY Version 1\r\n"
        "; a comment\r\n"
        "\r\n"
        "  [A]  \r\n"
        "  \"X\"=dword:0000ABCD  \r\n"
        "\"Y\"=hex:01, 02 ,\\\r\n"
        "    03\r\n"
        "[B]\n"
        "[a]\n"
        "\"Z\"=\"z\"\n");
    ASSERT_TRUE(parsed.has_value());
    RegFileHive hive = *parsed;
    ASSERT_NE(hive.FindValue("A", "x"), nullptr);
    EXPECT_EQ(hive.FindValue("A", "x")->data, (Bytes{0xCD, 0xAB, 0, 0}));
    EXPECT_EQ(hive.FindValue("A", "Y")->data, (Bytes{1, 2, 3}));
    EXPECT_EQ(hive.FindValue("A", "Z")->data, Terminated("z"));
    EXPECT_NE(hive.FindKey("b"), nullptr);
}

TEST(RegFileFormatTest, RejectsDamagedText)
{
    const std::string header = "LEXORA REGISTRY Version 1\n";
    const std::pair<const char*, std::string> cases[] = {
        {"empty file", ""},
        {"no header", "[A]\n\"X\"=\"x\"\n"},
        {"other header", "REGEDIT4\n"},
        {"value outside a key", header + "\"X\"=\"x\"\n"},
        {"unterminated text", header + "[A]\n\"X\"=\"abc\n"},
        {"cut inside a value", header + "[A]\n\"X\"=dword:0000"},
        {"unknown escape", header + "[A]\n\"X\"=\"a\\qb\"\n"},
        {"short hex escape", header + "[A]\n\"X\"=\"\\x4\"\n"},
        {"garbage after a value", header + "[A]\n\"X\"=\"x\" y\n"},
        {"unterminated key", header + "[A\n"},
        {"garbage after a key", header + "[A] x\n"},
        {"unknown data form", header + "[A]\n\"X\"=qword:00\n"},
        {"str of a binary type", header + "[A]\n\"X\"=str(3):\"x\"\n"},
        {"odd hex digit", header + "[A]\n\"X\"=hex:1\n"},
        {"hex list ending in a comma", header + "[A]\n\"X\"=hex:01,\n"},
        {"continuation at the end", header + "[A]\n\"X\"=hex:01,\\\n"},
        {"stray line", header + "[A]\nhello\n"},
        {"NUL byte", header + std::string("[A]\n\0", 5)},
    };
    for (const auto& [label, text] : cases) {
        EXPECT_FALSE(ParseRegFile(text).has_value()) << label;
    }
}

}  // namespace
}  // namespace lexora
