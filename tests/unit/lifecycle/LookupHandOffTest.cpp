/*
 * Checks how command-line arguments become a lookup request and how a lookup is packed into and
 * taken back out of a text message. Decoding accepts only what encoding produces for a short,
 * printable, single-line query. The selection request has its own argument and its own fixed
 * message.
 */
#include "lifecycle/LookupHandOff.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lexora {
namespace {

// Plain words are joined with single spaces. After --lookup, quotes and surrounding hyphens are
// stripped, so "-water-" gives water and -bg gives bg. A -bg without --lookup, a bare --lookup, a
// control character or punctuation alone gives no query.
TEST(LookupHandOffTest, OnlyALookupCommandLineAsksForALookup)
{
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> query;
    } cases[] = {
        {{}, std::nullopt},
        {{"-bg"}, std::nullopt},
        {{"-BG"}, std::nullopt},
        {{"-bg", "x"}, std::nullopt},
        {{"water", "-bg"}, std::nullopt},
        {{"water"}, "water"},
        {{"ice", "cream"}, "ice cream"},
        {{"--lookup", "\"-water-\""}, "water"},
        {{"--lookup", "-bg"}, "bg"},
        {{"--lookup", "ice", "cream"}, "ice cream"},
        {{"--lookup"}, std::nullopt},
        {{"--lookup", "\x1b"}, std::nullopt},
        {{"..."}, std::nullopt},
        {{"--lookup-selection"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments) {
            // Brackets each argument so that empty or spaced arguments are visible in a failure
            // message.
            shown += "[" + argument + "]";
        }
        EXPECT_EQ(LookupQueryOf(c.arguments), c.query) << shown;
    }
}

TEST(LookupHandOffTest, AMessageIsTakenOnlyAsWritten)
{
    const std::vector<std::string> queries{"water", "ice cream", "\u82F9\u679C", std::string(64, 'x')};
    for (const std::string& query : queries) {
        EXPECT_EQ(DecodeLookupMessage(EncodeLookupMessage(query)), query);
    }
    // Encoding an empty query gives the tag alone, which the cases below extend. A query of 64
    // bytes round-trips while one of 65 is refused, and the bare tag is refused too.
    const std::string tag = EncodeLookupMessage("");
    const struct {
        const char* name;
        std::string message;
    } malformed[] = {
        {"empty", ""},
        {"no tag", "water"},
        {"other tag", "lexoradict-quit\nwater"},
        {"tag only", tag},
        {"padding", tag + " water"},
        {"two lines", tag + "water\nmore"},
        {"longer than a query", tag + std::string(65, 'x')},
        {"oversized", tag + std::string(kMaxLookupMessageBytes, 'x')},
        {"control character", tag + "wa\x1bter"},
        {"invalid UTF-8", tag + "wa\xfe" "ter"},
        {"web address", tag + "http://example.com"},
        {"NUL", tag + std::string("wa\0ter", 6)},
    };
    for (const auto& c : malformed) {
        EXPECT_EQ(DecodeLookupMessage(c.message), std::nullopt) << c.name;
    }
}

TEST(LookupHandOffTest, TheSelectionIsAskedForByItsOwnArgumentAndMessage)
{
    const struct {
        std::vector<std::string> arguments;
        bool selection;
    } cases[] = {
        {{"--lookup-selection"}, true},
        {{}, false},
        {{"--lookup-selection", "water"}, false},
        {{"--lookup", "--lookup-selection"}, false},
        {{"--LOOKUP-SELECTION"}, false},
        {{"-bg", "--lookup-selection"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsksForSelectionLookup(c.arguments), c.selection) << c.arguments.size();
    }
    const std::string message(SelectionLookupMessage());
    // The selection message decodes to an empty string, unlike the bare lookup tag, which decodes
    // to nothing.
    EXPECT_EQ(DecodeLookupMessage(message), std::string());
    // An added byte, a leading space or a dropped last byte each make the message unreadable.
    for (const std::string& malformed : {message + "\n", message + "water", message + "\nwater", " " + message,
                                         message.substr(0, message.size() - 1)}) {
        EXPECT_EQ(DecodeLookupMessage(malformed), std::nullopt) << malformed;
    }
}

}  // namespace
}  // namespace lexora
