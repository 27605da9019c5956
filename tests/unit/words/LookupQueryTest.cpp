/*
 * Checks QueryFromText, which turns text from outside into one short search line or nothing. Each
 * row of the table pairs a named input with the expected optional query, and the loop compares
 * them with the name as the failure message.
 */
#include "words/LookupQuery.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace lexora {
namespace {

// Builds the long inputs. For example, Repeat("abcdefghij", 1000) is 10,000 characters, and its
// expected query is the first 64 of them: six copies plus "abcd".
std::string Repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(LookupQueryTest, TextFromOutsideBecomesOneShortLineOrNothing)
{
    // The rows pin down the rules. The first line is taken and the rest ignored, except that
    // invalid UTF-8 anywhere rejects the text. Controls and replacement characters reject only on
    // the first line. The cut is 64 characters, not bytes: seventy three-byte Chinese characters
    // keep 64. The cut comes before the trim: 63 "a"s, a space and "b" cut to 64 leave a trailing
    // space, which trimming removes.
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> query;
    } cases[] = {
        {"blank", " \t\r\n\u3000 ", std::nullopt},
        {"empty", "", std::nullopt},
        {"one word", "water", "water"},
        {"quotes and punctuation", "  \u201C(water),\u201D!  ", "water"},
        {"inner quote and hyphen kept", "'it's well-known.'", "it's well-known"},
        {"only punctuation", "\"...\"", std::nullopt},
        {"two lines", "ice cream\nsecond line", "ice cream"},
        {"leading breaks", "\r\n\n  water\nmore", "water"},
        {"tab inside", "ice\tcream", "ice cream"},
        {"10,000 characters", Repeat("abcdefghij", 1000), Repeat("abcdefghij", 6) + "abcd"},
        {"cut then trimmed", Repeat("a", 63) + " b", Repeat("a", 63)},
        {"control character", "wa\x07ter", std::nullopt},
        {"escape sequence", "\x1b[31mwater", std::nullopt},
        {"C1 control", "wa\xC2\x9Bter", std::nullopt},
        {"next-line character ends the line", "wa\xC2\x85ter", "wa"},
        {"delete", "water\x7f", std::nullopt},
        {"control on a later line", "water\n\x01", "water"},
        {"NUL", std::string("wa\0ter", 6), std::nullopt},
        {"URL", "https://example.com/search?q=water", std::nullopt},
        {"URL in quotes", "<www.example.com>", std::nullopt},
        {"Chinese", "\u300C\u82F9\u679C\u300D\u3002", "\u82F9\u679C"},
        {"64 Chinese characters kept", Repeat("\u6C34", 70), Repeat("\u6C34", 64)},
        {"invalid UTF-8", "wat\xff" "er", std::nullopt},
        {"truncated sequence", "water \xE8\x8B", std::nullopt},
        {"overlong slash", "\xC0\xAF" "water", std::nullopt},
        {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
        {"invalid UTF-8 on a later line", "water\n\xff", std::nullopt},
        // Binary data a toolkit has already decoded as text: replacement characters.
        {"replacement character", "wat\uFFFDer", std::nullopt},
        {"decoded binary", "\uFFFD\uFFFDPNG\uFFFD", std::nullopt},
        {"replacement character on a later line", "water\n\uFFFD", "water"},
    };
    // A failing row is named in the message, so the loop can go on through the rest of the table.
    for (const auto& c : cases) {
        EXPECT_EQ(QueryFromText(c.text), c.query) << c.name;
    }
}

}  // namespace
}  // namespace lexora
