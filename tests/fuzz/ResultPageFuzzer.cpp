// Judging a completed result page: any address and body leave the search box
// holding text from the address (with its %-escapes undone), and the history only
// valid words.
//
// Input: one flags byte (bit 0: no readable body, bit 1: the address as given
// rather than the search address for it), the address part up to the first
// newline, then the page's HTML.
#include "FuzzCheck.h"
#include "WordsRig.h"
#include "words/WordRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    if (size == 0) {
        return 0;
    }
    const unsigned char flags = data[0];
    const std::string_view rest = fuzz::AsText(data + 1, size - 1);
    const std::size_t newline = rest.find('\n');
    const std::string_view addressPart = rest.substr(0, newline);
    const std::string body(newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1));
    const std::string address = (flags & 2) ? std::string(addressPart) : testing::SearchAddress(addressPart);

    testing::WordsRig rig(0);
    rig.box.text = "before";
    rig.words.DocumentComplete(address, (flags & 1) ? std::nullopt : std::optional<std::string>(body));

    fuzz::Require(rig.box.text == "before" || UndoPercentEscapes(address).find(rig.box.text) != std::string::npos,
                  "the box shows text from the address");
    fuzz::Require(rig.history.Count() <= 1, "one page records at most one word");
    for (const std::string& word : rig.HistoryWords()) {
        fuzz::Require(IsValidWord(word), "only valid words are recorded");
    }
    return 0;
}
