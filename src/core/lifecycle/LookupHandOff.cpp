/*
 * Turns a command line into a query and wraps queries in tagged messages; decoding accepts only
 * the fixed selection message or a tagged query that QueryFromText gives back unchanged.
 */
#include "lifecycle/LookupHandOff.h"

#include "words/LookupQuery.h"

namespace lexora {
namespace {

constexpr std::string_view kLookupTag = "lexoradict-lookup\n";
constexpr std::string_view kSelectionMessage = "lexoradict-lookup-selection";

}  // namespace

std::optional<std::string> LookupQueryOf(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        return std::nullopt;
    }
    std::size_t first = 0;
    // After a leading --lookup, later arguments may start with '-': "--lookup -x" hands "-x" to
    // QueryFromText.
    if (arguments.front() == "--lookup") {
        first = 1;
    } else {
        for (const std::string& argument : arguments) {
            if (argument.starts_with('-')) {
                return std::nullopt;
            }
        }
    }
    // Covers "--lookup" with nothing after it.
    if (first >= arguments.size()) {
        return std::nullopt;
    }
    std::string text;
    for (std::size_t i = first; i < arguments.size(); ++i) {
        if (i > first) {
            text += ' ';
        }
        text += arguments[i];
    }
    return QueryFromText(text);
}

bool AsksForSelectionLookup(const std::vector<std::string>& arguments)
{
    return arguments.size() == 1 && arguments.front() == "--lookup-selection";
}

std::string EncodeLookupMessage(std::string_view query)
{
    return std::string(kLookupTag) + std::string(query);
}

std::string_view SelectionLookupMessage()
{
    return kSelectionMessage;
}

std::optional<std::string> DecodeLookupMessage(std::string_view message)
{
    // Checked first, since this message carries no tag; it decodes as the empty query.
    if (message == kSelectionMessage) {
        return std::string();
    }
    if (message.size() > kMaxLookupMessageBytes || !message.starts_with(kLookupTag)) {
        return std::nullopt;
    }
    const std::string_view query = message.substr(kLookupTag.size());
    const std::optional<std::string> checked = QueryFromText(query);
    // Comparing with the input rejects any text QueryFromText would alter, so only queries an
    // encoder could have sent pass.
    if (!checked || *checked != query) {
        return std::nullopt;
    }
    return checked;
}

}  // namespace lexora
